#include "xapp/xapp_host.h"

#include "xlog/xlog.h"

namespace xapp {

const AppRelease& AppActionHost::release() { return m_app.global<AppRelease>(); }

void AppActionHost::quit() { m_app.quit(); }

std::optional<ActionHost::WindowId> AppActionHost::active_window() { return m_app.platform().active_window(); }

xstd::Result<void> AppActionHost::show_prompt(WindowId window, Prompt prompt) {
  auto shown = m_app.update_window(window, [&](loom::window::Window& w, loom::app::App& app) {
    if (m_prompt) {
      m_prompt(w, app, std::move(prompt));
    } else {
      XLOG_DEBUG("xapp::xaction", "no prompt renderer, message={}", prompt.message);
    }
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

void AppInitHost::register_global_handler(std::string_view action_name, Handler handler) {
  if (m_registrar) m_registrar(action_name, handler);
}

}  // namespace xapp
