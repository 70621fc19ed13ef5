#pragma once
// The "Radicle" inline code and link text styles, for spans of rich text
// and the application's links.

#include <cstdint>

#include "loom/style/text_style.h"
#include "theme/theme.h"

namespace radicle::typography {

// Solid 0, Soft 1, Outline 2, Ghost 3; other values set nothing.
enum class CodeVariant : std::uint8_t { Solid = 0, Soft = 1, Outline = 2, Ghost = 3 };

// Colour and background only.
loom::style::TextStyleRefinement radicle_code_style(CodeVariant variant, theme::ColorRole role, theme::ScaleColor color,
                                                    const theme::Theme& theme);

struct Link {
  theme::ScaleColor color { theme::ScaleColor::ByRole };
  theme::ColorRole role { theme::ColorRole::Link };
};

// Accent a11 with a 1 px underline of gray a6 blended over accent a5.
loom::style::TextStyleRefinement radicle_link_style(const Link& link, const theme::Theme& theme);

}  // namespace radicle::typography
