#pragma once
// What a message's images, videos and embedded files read of the Theme,
// taken once per layout: the default corners, the chips' border colour
// (step 5 of the Muted role) and the kit in use.

#include <optional>

#include "color/color.h"
#include "loom/style/style.h"
#include "theme/theme.h"

namespace quorvel_ui::components::rich_text::rich_text::xcomponents {

struct MediaLook {
  theme::RoundedCorners rounded;
  color::Hsla chip_border {};
  bool shadow_ui { false };
};

MediaLook media_look(const theme::Theme& theme);

// The theme's default radius (and the kit's smoothing) on all four corners.
void set_rounded(loom::style::StyleRefinement& style, const theme::RoundedCorners& rounded);

// The frame of a file chip: 150 x 50 px, a 1 px border in the chip colour,
// corners of 0.25 rem, padding 0.5 rem, a centred row with 0.5 rem gaps,
// the tag's own style over that.
void chip_frame(loom::style::StyleRefinement& style, const MediaLook& look, const loom::style::StyleRefinement& tag_style);

// A square of 2 rem with corners of 0.125 rem.
void chip_tile(loom::style::StyleRefinement& style);

}  // namespace quorvel_ui::components::rich_text::rich_text::xcomponents
