#pragma once
// The action handlers' services on the UI framework: the AppRelease global,
// the platform's quit and active window, and window updates. Prompts are
// shown by `prompt`, which the window layer provides; without it the About
// handler shows nothing.
//
//   xapp::AppActionHost host(app);
//   xapp::handle_close_window(host, xapp::DispatchPhase::Bubble);

#include <functional>

#include "loom/app/app.h"
#include "xapp/xaction.h"
#include "xapp/xinit.h"

namespace xapp {

class AppActionHost final : public ActionHost {
 public:
  using PromptFn = std::function<void(loom::window::Window& window, loom::app::App& app, Prompt prompt)>;

  explicit AppActionHost(loom::app::App& app, PromptFn prompt = {}) : m_app(app), m_prompt(std::move(prompt)) {}

  const AppRelease& release() override;
  void quit() override;
  std::optional<WindowId> active_window() override;
  xstd::Result<void> show_prompt(WindowId window, Prompt prompt) override;
  xstd::Result<void> remove_window(WindowId window) override;

 private:
  loom::app::App& m_app;
  PromptFn m_prompt;
};

// Start-up over the UI framework: the release goes into the application's
// globals; handlers go to `registrar`, the framework's global handler table.
class AppInitHost final : public InitHost {
 public:
  using Registrar = std::function<void(std::string_view action_name, Handler handler)>;
  AppInitHost(loom::app::App& app, Registrar registrar) : m_app(app), m_registrar(std::move(registrar)) {}

  void set_release(AppRelease release) override;
  void register_global_handler(std::string_view action_name, Handler handler) override;

 private:
  loom::app::App& m_app;
  Registrar m_registrar;
};

}  // namespace xapp
