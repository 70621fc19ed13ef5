/*
 * Connects the handlers and start-up to the UI framework by forwarding each service to the
 * application. Registration turns an action name into a listener for that action's type; on
 * dispatch the listener wraps the application in a short-lived host and calls the plain handler.
 */
#include "xapp/xapp_host.h"

#include "loom/app/app.h"
#include "xapp/actions.h"
#include "xstd/panic.h"

namespace xapp {

const AppRelease& AppActionHost::release() { return m_app.global<AppRelease>(); }

void AppActionHost::quit() { m_app.quit(); }

std::optional<ActionHost::WindowId> AppActionHost::active_window() { return m_app.platform().active_window(); }

xstd::Result<void> AppActionHost::show_prompt(WindowId window, Prompt prompt) {
  // The callback moves from the prompt it captured by reference, so it has to run before this call
  // returns.
  auto shown = m_app.update_window(window, [&](loom::window::Window& w, loom::app::App& app) {
    // The answer is not awaited: closing the prompt has no further effect.
    (void)w.prompt(prompt.level, std::move(prompt.message), std::move(prompt.detail), prompt.answers, app);
  });
  if (!shown) return std::move(shown).error();
  return xstd::ok();
}

xstd::Result<void> AppActionHost::remove_window(WindowId window) {
  auto removed = m_app.update_window(window, [](loom::window::Window& w, loom::app::App&) { w.remove_window(); });
  if (!removed) return std::move(removed).error();
  return xstd::ok();
}

void AppInitHost::set_release(AppRelease release) { (void)m_app.set_global(std::move(release)); }

namespace {

// The host lives on the stack for one call, so a handler must not keep a reference to it.
template <class A>
void listen(loom::app::App& app, InitHost::Handler handler) {
  app.on_action<A>([handler](const A&, DispatchPhase phase, loom::app::App& app) {
    AppActionHost host(app);
    handler(host, phase);
  });
}

}  // namespace

void AppInitHost::register_global_handler(std::string_view action_name, Handler handler) {
  // Names are known at run time but listeners are typed, so each action needs its own branch here;
  // a new one without a branch ends in the panic.
  if (action_name == Quit::kName) {
    listen<Quit>(m_app, handler);
  } else if (action_name == About::kName) {
    listen<About>(m_app, handler);
  } else if (action_name == CloseWindow::kName) {
    listen<CloseWindow>(m_app, handler);
  } else {
    xstd::panic("not an app action");
  }
}

}  // namespace xapp
