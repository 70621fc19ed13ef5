#pragma once
// The action handlers' services on the UI framework: the AppRelease global,
// the platform's quit and active window, window updates and prompts; and
// start-up, whose handlers become the application's global action listeners.
//
//   xapp::AppInitHost init_host(app);
//   xapp::init(init_host);  // app.dispatch_action(xapp::About()) now shows the About prompt

#include "xapp/xaction.h"
#include "xapp/xinit.h"

namespace loom::app {
class App;
}

namespace xapp {

class AppActionHost final : public ActionHost {
 public:
  explicit AppActionHost(loom::app::App& app) : m_app(app) {}

  const AppRelease& release() override;
  void quit() override;
  std::optional<WindowId> active_window() override;
  xstd::Result<void> show_prompt(WindowId window, Prompt prompt) override;
  xstd::Result<void> remove_window(WindowId window) override;

 private:
  loom::app::App& m_app;
};

// Start-up over the UI framework: the release goes into the application's
// globals, each handler becomes a global listener of its action's type.
class AppInitHost final : public InitHost {
 public:
  explicit AppInitHost(loom::app::App& app) : m_app(app) {}

  void set_release(AppRelease release) override;
  // Stops the program for a name that is not one of the app actions.
  void register_global_handler(std::string_view action_name, Handler handler) override;

 private:
  loom::app::App& m_app;
};

}  // namespace xapp
