/*
 * Writes the common look of the input card and its rows into a style that the caller owns. Fields
 * not set here keep what the caller put there.
 */
#include "windows/ai_chat_window/xcomponents/xconversation_input/input_card.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation_input {

using loom::geometry::FixedLength;
using loom::geometry::Pixels;

void input_card_style(loom::style::StyleRefinement& s, float radius, const theme::Theme& theme) {
  s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
  // The radius is in pixels and stays fixed, while gaps and padding are in rems and follow the
  // root font size.
  const auto r = FixedLength::pixels(radius);
  s.corner_radii = {r, r, r, r};
  const color::Hsla shade = color::Hsla {0, 0, 0, 0.1f};
  // Each entry gives blur, colour, a flag, offset and spread, so the first reads 0 4 6 -1 in CSS
  // order. The negative spread pulls the shadow in on every side.
  s.box_shadow = std::vector<loom::style::BoxShadow> {{Pixels(6), shade, false, {Pixels(0), Pixels(4)}, Pixels(-1)},
                                                      {Pixels(4), shade, false, {Pixels(0), Pixels(2)}, Pixels(-2)}};
  const auto one = FixedLength::pixels(1);
  s.border_widths = {one, one, one, one};
  s.border_color = theme::Theme::gray_scale(theme.scales).step(7);
  s.display = loom::style::Display::Flex;
  s.flex_direction = loom::style::FlexDirection::Column;
  s.align_items = loom::style::AlignItems::FlexStart;
  s.gap.width = FixedLength::rems(0.75f);
  s.gap.height = FixedLength::rems(0.75f);
  const auto pad = FixedLength::rems(0.75f);
  s.padding = {pad, pad, pad, pad};
  s.background = loom::style::Background::solid(theme.page_background());
}

// No width is set: the card aligns its children to the start instead of stretching them, so a row
// that must fill it needs a width from the caller.
void row_style(loom::style::StyleRefinement& s, float gap_rems) {
  s.display = loom::style::Display::Flex;
  s.flex_direction = loom::style::FlexDirection::Row;
  s.align_items = loom::style::AlignItems::Center;
  s.gap.width = FixedLength::rems(gap_rems);
  s.gap.height = FixedLength::rems(gap_rems);
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation_input
