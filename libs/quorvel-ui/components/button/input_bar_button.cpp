/*
 * Overwrites variant, role and radius on the given button, so a caller's own choices must come
 * afterwards.
 */
#include "quorvel-ui/components/button/input_bar_button.h"

namespace quorvel_ui::components::button {

Button input_bar_button(Button b) {
  b.button.variant = ButtonVariant::Ghost;
  b.button.role = theme::ColorRole::Primary;
  b.button.radius = theme::RadiusKind::Full;
  return std::move(b).set_value_with_flags(kInputBarTabIndex);
}

}  // namespace quorvel_ui::components::button
