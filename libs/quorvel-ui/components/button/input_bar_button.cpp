#include "quorvel-ui/components/button/input_bar_button.h"

namespace quorvel_ui::components::button {

Button input_bar_button(Button b) {
  b.button.size = ButtonSize::Size4;
  b.button.color = theme::ScaleColor::Gray;
  b.button.variant = ButtonVariant::Ghost;
  return std::move(b).set_value_with_flags(kInputBarTabIndex);
}

}  // namespace quorvel_ui::components::button
