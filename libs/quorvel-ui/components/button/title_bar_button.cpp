/*
 * Presets the given button through its record and its element base, so the base must still be
 * present.
 */
#include "quorvel-ui/components/button/title_bar_button.h"

namespace quorvel_ui::components::button {

Button title_bar_button(Button b) {
  b.inner().hitbox_blocking = loom::window::HitboxBlocking::BlockAll;
  b.button.size = ButtonSize::Size4;
  b.button.role = theme::ColorRole::Muted;
  b.button.variant = ButtonVariant::Ghost;
  return b;
}

}  // namespace quorvel_ui::components::button
