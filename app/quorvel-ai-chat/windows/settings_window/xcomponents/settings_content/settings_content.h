#pragma once
// SettingsContent: the settings window's area beside the sidebar, which
// lays out the section of the selected tab (General, AI Providers or
// Prompts) as its one child, with the entities it needs taken from the
// application state at every frame.

#include "app/app_state/app_state.h"
#include "headless/components/component.h"
#include "windows/settings_window/settings_window_state.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::settings_content {

class SettingsContent : public headless::components::Component<SettingsContent> {
 public:
  SettingsContent(const app::app_state::AppState& app_state, const SettingsWindowState& state);

  std::optional<loom::element::ElementId> id() const {
    return loom::element::ElementId::name(
        "quorvel_ai_chat::windows::settings_window::xcomponents::settings_content::settings_content::SettingsContent");
  }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  loom::app::Entity<loom::app::EntityList<ai::provider::Provider>> m_providers;
  loom::app::Entity<quorvel_ui::xtheme::ThemeModeState> m_theme_mode_state;
  loom::app::Entity<quorvel_ui::xtheme::SyntaxThemeState> m_syntax_theme_state;
  loom::app::Entity<loom::app::EntityList<models::prompt::Prompt>> m_prompts;
  loom::app::Entity<app::app_config_state::AppConfigState> m_app_config_state;
  loom::app::Entity<SettingsContentTab> m_content_tab;
  float m_vertical_inset { 0 };
};

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::settings_content
