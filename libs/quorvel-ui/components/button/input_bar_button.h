#pragma once
// The one look of the input bars' icon buttons (the toggles, quick
// prompts, reasoning, thread settings): Ghost, the Primary role, full
// corners, and a tab stop of index 10 like every control of the bars.
//
//   auto b = input_bar_button(Button::make());
//   row.child(std::move(b).icon(tabler_icons::TablerIcon::Bolt).into_element());

#include "quorvel-ui/components/button/button.h"

namespace quorvel_ui::components::button {

inline constexpr std::int64_t kInputBarTabIndex = 10;

Button input_bar_button(Button b);

}  // namespace quorvel_ui::components::button
