#pragma once
// Fixed style steps shared by the component library's users: the styled
// kits and the application apply them to drawers and select items. Space
// scales are the caller's spacing tokens in pixels, numbered from 0; an
// index past the end of one stops the program with the index and the
// scale's length, as does a size outside 0 to 4 where only those exist.

#include <cstdint>
#include <span>

#include "loom/components/div.h"

namespace headless {

// Background opaque black (hue 0, saturation 0, lightness 0, alpha 1).
loom::components::Div black_background_step(loom::components::Div div);

// Side 0 or 1 (top, bottom edge): height S[k], full width, at most 80 %
// high; otherwise width S[k], full height, at most 80 % wide. S = 20,
// 23.75, 27.5, 38.75, 48.75 rem.
loom::style::StyleRefinement drawer_content_size_style(loom::style::StyleRefinement style, std::uint8_t side,
                                                       std::uint8_t size);
// Padding s[3], s[3], s[4], s[4], s[5] for sizes 0 to 4 on every side; a
// flex row, items centred, children spread apart.
loom::style::StyleRefinement drawer_top_section_padding_style(loom::style::StyleRefinement style, std::uint8_t size,
                                                              std::span<const float> space);
// Top and bottom padding `a` for sizes 0 and 1, `b` for 2 to 4.
loom::style::StyleRefinement drawer_section_vertical_padding_style(loom::style::StyleRefinement style,
                                                                   std::uint8_t size, float a, float b);
// A flex row, items centred, packed at the start; height s[4 + k], right
// padding s[3 + k], left 0; k is the size for 0 and 1, else 2.
loom::style::StyleRefinement select_item_row_style(loom::style::StyleRefinement style, std::uint8_t size,
                                                   std::span<const float> space);
// A centred flex row, s[3] square for size 0, else s[4].
loom::style::StyleRefinement select_item_indicator_style(loom::style::StyleRefinement style, std::uint8_t size,
                                                         std::span<const float> space);

}  // namespace headless
