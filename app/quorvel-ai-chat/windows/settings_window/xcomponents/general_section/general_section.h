#pragma once
// GeneralSection: the settings' "General" tab: the appearance, theme and
// code-theme sections one above the other in a vertically scrolling
// column. The kit and colour-scheme choices are written to the settings
// file here, each at once; the theme mode and the code themes reach it
// through the application state's observers.

#include "app/app_config_state/app_config_state.h"
#include "headless/components/component.h"
#include "loom/app/app.h"
#include "quorvel-ui/xtheme/syntax_theme_state.h"
#include "quorvel-ui/xtheme/theme_mode_state.h"
#include "theme/theme_variant.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::general_section {

// The three callbacks of the theme section: each writes its field and saves
// the whole record (a failed save is logged; the choice stays in memory).
void save_theme_variant(const loom::app::Entity<app::app_config_state::AppConfigState>& config, theme::ThemeVariant variant,
                        loom::app::App& app);
void save_polychromy_name(const loom::app::Entity<app::app_config_state::AppConfigState>& config, xstd::ThemeMode mode,
                          const xstd::SharedString& name, loom::app::App& app);

class GeneralSection : public headless::components::Component<GeneralSection> {
 public:
  GeneralSection(loom::app::Entity<quorvel_ui::xtheme::SyntaxThemeState> syntax_theme_state,
                 loom::app::Entity<quorvel_ui::xtheme::ThemeModeState> theme_mode_state,
                 loom::app::Entity<app::app_config_state::AppConfigState> app_config_state, float vertical_inset)
      : m_syntax_theme_state(std::move(syntax_theme_state)),
        m_theme_mode_state(std::move(theme_mode_state)),
        m_app_config_state(std::move(app_config_state)),
        m_vertical_inset(vertical_inset) {}

  std::optional<loom::element::ElementId> id() const {
    return loom::element::ElementId::name(
        "quorvel_ai_chat::windows::settings_window::xcomponents::general_section::general_section::GeneralSection");
  }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  loom::app::Entity<quorvel_ui::xtheme::SyntaxThemeState> m_syntax_theme_state;
  loom::app::Entity<quorvel_ui::xtheme::ThemeModeState> m_theme_mode_state;
  loom::app::Entity<app::app_config_state::AppConfigState> m_app_config_state;
  float m_vertical_inset { 0 };
};

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::general_section
