#pragma once
// SettingsWindow: the application's second window (appearance, providers,
// prompt library), one at a time. Opening it while it is open brings the
// open one forward; otherwise a 900 x 750 window centred on the primary
// display opens at the end of the update, on the "General" tab, and the
// prompt library is read again from the database. The window follows the
// system's appearance through ThemeModeState while it is open and clears
// the application state's handle when it goes.
//
//   SettingsWindow::open(app_state, app);   // from the title bar or the welcome screen
//
// Its root view is the application's WindowRoot over this view: the tab
// sidebar on the left, the selected tab's section beside it.

#include <string_view>
#include <vector>

#include "app/app_state/app_state.h"
#include "loom/app/app.h"
#include "windows/settings_window/settings_window_state.h"
#include "windows/settings_window/xcomponents/settings_sidebar/settings_sidebar.h"

namespace quorvel_ai_chat::windows::settings_window {

inline constexpr std::string_view kTarget = "quorvel_ai_chat::windows::settings_window::settings_window";
inline constexpr float kSettingsWindowWidth = 900.0f;
inline constexpr float kSettingsWindowHeight = 750.0f;

struct SettingsWindow {
  loom::app::Entity<app::app_state::AppState> app_state;
  loom::app::Entity<SettingsWindowState> state;
  loom::app::Entity<xcomponents::settings_sidebar::SettingsSidebar> sidebar;
  std::vector<loom::app::Subscription> subscriptions;

  static void open(const loom::app::Entity<app::app_state::AppState>& app_state, loom::app::App& app);

  // The root "SettingsWindow": a full-size row of the sidebar and the content.
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

// The window-open request: titled "Settings", 900 x 750 centred on the
// primary display (at the origin without one), resizable; its root view
// builder makes the window's state, views and subscriptions.
loom::window::WindowBuilder settings_window_builder(loom::app::Entity<app::app_state::AppState> app_state,
                                                    loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::settings_window
