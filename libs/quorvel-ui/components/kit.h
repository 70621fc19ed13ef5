#pragma once
// The kit switch every application component makes when it is laid out:
// the Theme global's variant byte 1 draws with "Shadow UI", any other
// value with "Radicle". Components never keep the answer, so a switch in
// the settings restyles the whole program on the next frame.
//
//   if (quorvel_ui::components::shadow_ui_kit(app)) { ... } else { ... }

#include "loom/app/app.h"
#include "theme/theme.h"

namespace quorvel_ui::components {

inline bool shadow_ui_kit(const theme::Theme& theme) { return theme.is_shadow_ui(); }
inline bool shadow_ui_kit(loom::app::App& app) { return shadow_ui_kit(app.global<theme::Theme>()); }

}  // namespace quorvel_ui::components
