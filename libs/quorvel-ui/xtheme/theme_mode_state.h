#pragma once
// ThemeModeState: the user's theme-mode setting (light, dark or follow the
// system), the system's current mode and the mode in effect, as an entity
// the windows share. change_theme_mode resolves the mode in effect (the
// setting when it is Light or Dark, else the system's) and hands it to the
// Theme global, which every styled component reads.
//
//   theme_mode_state.update(app, [&](ThemeModeState& s, auto& cx) {
//     s.system_theme_mode = xstd::ThemeMode::Dark;
//     change_theme_mode(s, cx.app());
//   });

#include <string_view>

#include "xstd/theme_mode.h"

namespace loom::app {
class App;
}
namespace loom::entity {
template <class T>
class Entity;
}
namespace loom::components {
struct ClickEvent;
class AnyView;
}
namespace loom::window {
class Window;
}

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

// On the leased state: the mode in effect resolved and given to the Theme
// (its dark flag and its scales), every window redrawn at the end of the
// update. The caller notifies when it wants the change kept.
void change_theme_mode(ThemeModeState& state, loom::app::App& app);

// The title bar's toggle: from whatever is in effect to the other of
// light and dark (System becomes the opposite of the system's mode), the
// mode applied, the entity notified.
void change_binary_app_theme_mode(const loom::entity::Entity<ThemeModeState>& state, loom::app::App& app);

// "Dark mode" for a captured light mode (byte 0), else "Light mode".
std::string_view theme_mode_toggle_text(xstd::ThemeMode captured);
// A text tooltip of that text.
loom::components::AnyView theme_mode_toggle_tooltip(xstd::ThemeMode captured, loom::app::App& app);
// The toggle's click: change_binary_app_theme_mode, and the click stops there.
void theme_mode_toggle_click(const loom::entity::Entity<ThemeModeState>& state, loom::window::Window& window,
                             loom::app::App& app);

}  // namespace quorvel_ui::xtheme
