#pragma once
// The look of the input card of both screens: full width, the standard
// drop shadow (two black shadows at 10 %: 0 4 6 -1 and 0 2 4 -2), a 1 px
// border in gray step 7, a column of rows 0.75 rem apart and 0.75 rem
// inside; and a flex row of the given gap.

#include "loom/style/style.h"
#include "theme/theme.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation_input {

void input_card_style(loom::style::StyleRefinement& s, float radius, const theme::Theme& theme);
void row_style(loom::style::StyleRefinement& s, float gap_rems);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation_input
