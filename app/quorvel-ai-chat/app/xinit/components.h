#pragma once
// The components and theme step of start-up: the headless components'
// default bindings and globals, then the Theme global from the kit and the
// two colour-scheme names the settings hold.

#include "loom/app/app.h"

namespace quorvel_ai_chat::app::app_config_state {
struct AppConfigState;
}

namespace quorvel_ai_chat::app::xinit {

void init_components_and_theme(loom::app::App& app, const app_config_state::AppConfigState& config);

}  // namespace quorvel_ai_chat::app::xinit
