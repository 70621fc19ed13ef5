#pragma once
// The typography of the rich text's blocks in the "Radicle" look: a block
// quote, a heading or a run of text carries a wrap, weight, size and colour
// byte, and is dressed from the Theme when its box is built.
//
//   auto t = radicle_heading_typography(HeadingLevel::H3);  // size 3: 18 px on 26 px lines
//   radicle_typography_style(box_style, t, 16, theme);

#include <cstdint>

#include "headless/components/rich_text/rich_text/rich_text_markup.h"
#include "loom/style/style.h"
#include "theme/theme.h"

namespace radicle::components::rich_text {

enum class TypographyKind : std::uint8_t { Blockquote = 0, Heading = 3, Text = 5 };

// Weights by byte; 4 leaves the weight alone (600 is not offered).
enum class TypographyWeight : std::uint8_t { Light = 0, Regular = 1, Medium = 2, Bold = 3, Unset = 4 };

inline constexpr std::uint8_t kWrapNowrap = 0;
inline constexpr std::uint8_t kWrapNormal = 1;
inline constexpr std::uint8_t kWrapUnset = 2;
inline constexpr std::uint8_t kSizeUnset = 9;

struct Typography {
  TypographyKind kind { TypographyKind::Text };
  std::uint8_t wrap { kWrapUnset };
  TypographyWeight weight { TypographyWeight::Unset };
  // 0 to 8: font size and line height step size + 1; 9 and beyond: unset.
  std::uint8_t size { kSizeUnset };
  // ByRole: the theme's accent.
  theme::ScaleColor color { theme::ScaleColor::ByRole };
};

// Bold in the accent; size 4 for levels 1 and 2, 3 for 3 and 4, 2 for 5 and 6.
Typography radicle_heading_typography(headless::components::rich_text::rich_text::HeadingLevel level);
// The accent, weight and size unset.
Typography radicle_blockquote_typography();

// Text colour accent a11, the weight and size the bytes give; a block quote
// also takes its left border (accent a6) and padding, both from the font
// size in effect: `font_size` (pixels) when the size byte is unset.
void radicle_typography_style(loom::style::StyleRefinement& r, const Typography& typography, float font_size,
                              const theme::Theme& theme);

// Maximum and minimum under the total order of floats (-NaN below every
// number, NaN above).
float total_max(float a, float b);
float total_min(float a, float b);

}  // namespace radicle::components::rich_text
