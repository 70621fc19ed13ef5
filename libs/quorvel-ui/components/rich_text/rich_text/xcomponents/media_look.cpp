/*
 * Holds the measures that the image, video and PDF elements share. media_look copies what they
 * need out of the Theme, and the other functions write into a style passed by reference, so what a
 * caller sets afterwards on the same fields wins. The reply's boxes use set_rounded with the
 * theme's corners, while chips use the fixed corners of chip_frame and chip_tile.
 */
#include "quorvel-ui/components/rich_text/rich_text/xcomponents/media_look.h"

#include "headless/components/kit_style.h"

namespace quorvel_ui::components::rich_text::rich_text::xcomponents {

namespace {
using loom::geometry::AbsoluteLength;
using loom::geometry::DefiniteLength;
using loom::geometry::FixedLength;
using loom::geometry::Length;
namespace ks = headless::components::kit_style;

DefiniteLength rems(float v) { return DefiniteLength(FixedLength::rems(v)); }
}  // namespace

MediaLook media_look(const theme::Theme& t) { return MediaLook {t.rounded(), t.muted_colors().step(5), t.is_shadow_ui()}; }

void set_rounded(loom::style::StyleRefinement& s, const theme::RoundedCorners& rounded) {
  ks::set_corner_radii(s, rounded.radius);
  // Without a smoothing value from the theme, the style keeps whatever it had.
  if (rounded.corner_superellipse) s.corner_superellipse = rounded.corner_superellipse;
}

// The sizes fit together: at a rem of 16 px, 50 px less 2 px of border and 16 px of padding leaves
// 32 px, just the 2 rem side of chip_tile. Changing one of these numbers means checking the
// others.
void chip_frame(loom::style::StyleRefinement& s, const MediaLook& look, const loom::style::StyleRefinement& tag_style) {
  s.size.width = ks::px_length(150);
  s.size.height = ks::px_length(50);
  s.border_widths.top = ks::px_absolute(1);
  s.border_widths.right = ks::px_absolute(1);
  s.border_widths.bottom = ks::px_absolute(1);
  s.border_widths.left = ks::px_absolute(1);
  s.border_color = look.chip_border;
  const AbsoluteLength corner = AbsoluteLength::rems(0.25f);
  s.corner_radii.top_left = corner;
  s.corner_radii.top_right = corner;
  s.corner_radii.bottom_left = corner;
  s.corner_radii.bottom_right = corner;
  s.padding.top = rems(0.5f);
  s.padding.right = rems(0.5f);
  s.padding.bottom = rems(0.5f);
  s.padding.left = rems(0.5f);
  s.display = loom::style::Display::Flex;
  s.flex_direction = loom::style::FlexDirection::Row;
  s.align_items = loom::style::AlignItems::Center;
  s.gap.width = rems(0.5f);
  s.gap.height = rems(0.5f);
  // Comes last so that the tag's own values win: a tag that sets a width replaces the 150 px, and
  // fields it leaves unset keep the values above.
  s.refine(tag_style);
}

// Equal least and greatest sizes pin the square at 2 rem, so a long label beside it cannot squeeze
// it in the flex row.
void chip_tile(loom::style::StyleRefinement& s) {
  const AbsoluteLength corner = AbsoluteLength::rems(0.125f);
  s.corner_radii.top_left = corner;
  s.corner_radii.top_right = corner;
  s.corner_radii.bottom_left = corner;
  s.corner_radii.bottom_right = corner;
  const Length side(rems(2));
  s.min_size.width = side;
  s.min_size.height = side;
  s.max_size.width = side;
  s.max_size.height = side;
}

}  // namespace quorvel_ui::components::rich_text::rich_text::xcomponents
