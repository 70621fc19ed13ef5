#pragma once
// SettingsSidebar: the settings window's column of tabs, one button per
// tab in order ("General", "AI Providers", "Prompts"), the selected one
// marked, the version at its foot. A click selects the tab and notifies
// the tab entity, so the window redraws with that tab's section.

#include <vector>

#include "loom/app/app.h"
#include "windows/settings_window/settings_window_state.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::settings_sidebar {

struct SettingsSidebar {
  xstd::SharedString version;
  std::vector<SettingsContentTab::Value> tabs;
  loom::app::Entity<SettingsContentTab> selected;
  float vertical_inset { 0 };

  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

// The click of a tab button: the tab written, its observers told.
void select_tab(const loom::app::Entity<SettingsContentTab>& tab, SettingsContentTab::Value value, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::settings_sidebar
