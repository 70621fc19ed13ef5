#pragma once
// The preset of the chat title bar's icon buttons: Ghost, Muted, size byte
// 3, and a hitbox that keeps the pointer from the window's drag area below.

#include "quorvel-ui/components/button/button.h"

namespace quorvel_ui::components::button {

Button title_bar_button(Button b);

}  // namespace quorvel_ui::components::button
