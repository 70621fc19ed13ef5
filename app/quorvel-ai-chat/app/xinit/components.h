#pragma once
// The components and theme step of start-up: the headless components'
// default bindings and globals, then the Theme global from the kit and the
// two colour-scheme names the settings hold, the tooltip look and the
// resizer's handle; then the mode in effect (the settings', or the
// desktop's when they follow the system) given to the Theme and the code
// themes.

#include "loom/app/app.h"

namespace quorvel_ui::xtheme {
struct ThemeModeState;
struct SyntaxThemeState;
}  // namespace quorvel_ui::xtheme

namespace quorvel_ai_chat::app::app_config_state {
struct AppConfigState;
}

namespace quorvel_ai_chat::app::xinit {

void init_components_and_theme(loom::app::App& app, const app_config_state::AppConfigState& config);

void init_theme_mode(loom::app::App& app, const loom::app::Entity<quorvel_ui::xtheme::ThemeModeState>& theme_mode_state,
                     const loom::app::Entity<quorvel_ui::xtheme::SyntaxThemeState>& syntax_theme_state);

}  // namespace quorvel_ai_chat::app::xinit
