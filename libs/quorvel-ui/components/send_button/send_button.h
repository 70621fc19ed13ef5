#pragma once
// The send button of the input bars: a round Primary icon button whose
// arrow stretches upward from its base by a quarter while the pointer is
// over it, on a spring (stiffness 100, damping 10, mass 1), clipped by the
// button.
//
//   auto b = Button::make();
//   b.button.disabled = text_is_empty;
//   row = send_button_element(std::move(row), std::move(b), window, app);

#include "loom/components/div.h"
#include "quorvel-ui/components/button/button.h"

namespace quorvel_ui::components::send_button {

// The arrow's vertical scale while hovered.
inline constexpr float kHoveredArrowScale = 1.25f;

loom::components::Div send_button_element(loom::components::Div row, button::Button b, loom::window::Window& window,
                                          loom::app::App& app);

}  // namespace quorvel_ui::components::send_button
