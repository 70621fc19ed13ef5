#pragma once
// The "Appearance" section of the settings' General tab: one row whose
// select sets the theme mode (Light, Dark or System) in ThemeModeState;
// the application state's observer writes it to the settings file.
//
//   column.child(AppearanceSection(app_name, theme_mode_state).into_element());

#include "headless/components/component.h"
#include "loom/app/app.h"
#include "quorvel-ui/xtheme/theme_mode_state.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::xsettings::appearance_section {

// A choice of the theme-mode select: the setting, the mode applied, the state notified.
void choose_app_theme_mode(xstd::AppThemeMode mode, const loom::app::Entity<xtheme::ThemeModeState>& state,
                           loom::app::App& app);

class AppearanceSection : public headless::components::Component<AppearanceSection> {
 public:
  AppearanceSection(xstd::SharedString app_name, loom::app::Entity<xtheme::ThemeModeState> theme_mode_state)
      : m_app_name(std::move(app_name)), m_theme_mode_state(std::move(theme_mode_state)) {}

  std::optional<loom::element::ElementId> id() const {
    return loom::element::ElementId::name("quorvel_ui::xsettings::appearance_section::appearance_section::AppearanceSection");
  }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  xstd::SharedString m_app_name;
  loom::app::Entity<xtheme::ThemeModeState> m_theme_mode_state;
};

}  // namespace quorvel_ui::xsettings::appearance_section
