#pragma once
// ThemeModeState: the user's theme-mode setting (light, dark or follow the
// system), the system's current mode and the mode in effect, as an entity
// the windows share. The mode in effect is resolved by the theme code:
// the setting when it is Light or Dark, else the system's mode.

#include "xstd/theme_mode.h"

namespace quorvel_ui::xtheme {

struct ThemeModeState {
  xstd::ThemeMode system_theme_mode { xstd::ThemeMode::Light };
  xstd::ThemeMode theme_mode { xstd::ThemeMode::Light };
  xstd::AppThemeMode app_theme_mode { xstd::AppThemeMode::System };
};

// The mode the state resolves to: the setting, or the system's for System.
inline xstd::ThemeMode resolved_theme_mode(const ThemeModeState& state) {
  switch (state.app_theme_mode) {
    case xstd::AppThemeMode::Light: return xstd::ThemeMode::Light;
    case xstd::AppThemeMode::Dark: return xstd::ThemeMode::Dark;
    case xstd::AppThemeMode::System: break;
  }
  return state.system_theme_mode;
}

}  // namespace quorvel_ui::xtheme
