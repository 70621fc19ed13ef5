/*
 * Keeps the theme-mode setting, the mode in effect and the Theme global in step. The toggle picks
 * a new setting, stores it and calls change_theme_mode, which resolves the mode, passes it to the
 * Theme and schedules a redraw. Notifying the entity is left to the code that runs the update, as
 * the toggle does here.
 */
#include "quorvel-ui/xtheme/theme_mode_state.h"

#include "headless/components/tooltip/tooltip.h"
#include "loom/app/app.h"
#include "loom/app/redraw_windows.h"
#include "theme/theme.h"
#include "xlog/xlog.h"

namespace quorvel_ui::xtheme {

namespace {
constexpr const char* kTarget = "quorvel_ui::xtheme::theme_mode_state";
}

void change_theme_mode(ThemeModeState& state, loom::app::App& app) {
  // Relies on app_theme_mode and system_theme_mode being up to date already, so callers must write
  // them first.
  state.theme_mode = resolved_theme_mode(state);
  XLOG_DEBUG(kTarget, "change_theme_mode, theme_mode={}", state.theme_mode);
  const bool dark = state.theme_mode == xstd::ThemeMode::Dark;
  app.update_global<theme::Theme>([&](theme::Theme& t, loom::app::App&) { t.change_mode(dark); });
  loom::app::defer_redraw_all_windows(app);
}

void change_binary_app_theme_mode(const loom::entity::Entity<ThemeModeState>& entity, loom::app::App& app) {
  entity.update(app, [&](ThemeModeState& state, loom::app::Context<ThemeModeState>& cx) {
    xstd::AppThemeMode next = xstd::AppThemeMode::Light;
    switch (state.app_theme_mode) {
      case xstd::AppThemeMode::Light: next = xstd::AppThemeMode::Dark; break;
      case xstd::AppThemeMode::Dark: next = xstd::AppThemeMode::Light; break;
      case xstd::AppThemeMode::System:
        // Under System with a light system the next setting is Dark. The result is an explicit
        // mode, so later changes of the system's mode no longer affect what is resolved.
        next = state.system_theme_mode == xstd::ThemeMode::Light ? xstd::AppThemeMode::Dark : xstd::AppThemeMode::Light;
        break;
    }
    XLOG_DEBUG(kTarget, "change_binary_app_theme_mode, app_theme_mode={}", next);
    state.app_theme_mode = next;
    change_theme_mode(state, cx.app());
    cx.notify();
  });
}

// The text names the mode a click leads to, not the one captured.
std::string_view theme_mode_toggle_text(xstd::ThemeMode captured) {
  return captured == xstd::ThemeMode::Light ? "Dark mode" : "Light mode";
}

loom::components::AnyView theme_mode_toggle_tooltip(xstd::ThemeMode captured, loom::app::App& app) {
  return headless::components::tooltip::text_tooltip(xstd::SharedString::from_static(theme_mode_toggle_text(captured)), app);
}

void theme_mode_toggle_click(const loom::entity::Entity<ThemeModeState>& state, loom::window::Window& window,
                             loom::app::App& app) {
  change_binary_app_theme_mode(state, app);
  // Keeps the same click from also reaching handlers further out.
  window.stop_propagation();
}

}  // namespace quorvel_ui::xtheme
