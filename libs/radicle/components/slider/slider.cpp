/*
 * Builds the slider's look as four style refinements. Each recipe lets a headless helper set the
 * shape for the orientation first, then lays the Theme's colours on top; the root box takes shape
 * alone. A disabled slider leaves each coloured recipe early, before variant or accent counts.
 * radicle_slider_styles runs the recipes from empty refinements and appends one result to each of
 * the slider's four lists.
 */
#include "radicle/components/slider/slider.h"

#include <vector>

#include "headless/components/kit_style.h"

namespace radicle::components::slider {

namespace {
using loom::style::StyleRefinement;
namespace ks = headless::components::kit_style;

bool horizontal(const SliderProps& s) { return s.orientation == headless::components::Axis::Horizontal; }
// Folds an out-of-range variant into Soft, so 7 becomes 2, and the track, range and thumb switches
// agree on which look their default branch draws.
std::uint8_t variant_of(const SliderAppearance& l) { return l.variant > 2 ? 2 : l.variant; }
const theme::ColorScale& accent_of(const SliderAppearance& l, const theme::Theme& t) {
  return theme::scale_for_color(t.scales, l.color, l.role);
}
}  // namespace

StyleRefinement radicle_slider_root_style(StyleRefinement r, const SliderProps& s, const theme::Theme& t) {
  return headless::components::slider::root_box_shape(std::move(r), horizontal(s), t.space[0], t.space[1]);
}

StyleRefinement radicle_slider_track_style(StyleRefinement r, const SliderProps& s, const SliderAppearance& l,
                                           const theme::Theme& t) {
  r = headless::components::slider::track_shape(std::move(r), horizontal(s), t.space[1]);
  const auto& gray = theme::gray_scale(t.scales);
  if (s.disabled) {
    // A disabled track is a gray ring with no background set here, whatever the variant.
    r.box_shadow = std::vector { ks::ring(gray.alpha_step(4)) };
    return r;
  }
  switch (variant_of(l)) {
    case 0:
      r.background = ks::solid(gray.alpha_step(3));
      r.box_shadow = ks::with_level({}, theme::overlay_shadows(t.scales)[0]);
      break;
    case 1:
      r.background = ks::solid(gray.alpha_step(3));
      r.box_shadow = std::vector { ks::ring(gray.alpha_step(5)) };
      break;
    default: r.background = ks::solid(gray.alpha_step(4)); break;
  }
  return r;
}

StyleRefinement radicle_slider_range_style(StyleRefinement r, const SliderProps& s, const SliderAppearance& l,
                                           const theme::Theme& t) {
  r = headless::components::slider::range_placement(std::move(r), horizontal(s));
  // The placement above must come before this return: a disabled range still covers its part of
  // the track, just without a fill or shadow of its own.
  if (s.disabled) return r;
  const auto& accent = accent_of(l, t);
  const auto& gray = theme::gray_scale(t.scales);
  const auto& black = t.scales.black_alpha;
  switch (variant_of(l)) {
    case 0: {
      r.background = ks::solid(accent.track);
      std::vector<loom::style::BoxShadow> shadows { ks::ring(gray.alpha_step(3)) };
      // High contrast drops this accent ring and takes the next entry of black below, leaving
      // three shadows where the normal look has four.
      if (!l.high_contrast) shadows.push_back(ks::ring(accent.alpha_step(4)));
      shadows.push_back(ks::ring(l.high_contrast ? black[1] : black[0]));
      shadows.push_back(ks::inset(black[1], 0, 1.5f, 2, 0));
      r.box_shadow = std::move(shadows);
      break;
    }
    case 1:
      r.background = ks::solid(accent.track);
      r.box_shadow = std::vector { ks::ring(gray.alpha_step(5)) };
      break;
    default: r.background = ks::solid(accent.step(6)); break;
  }
  return r;
}

StyleRefinement radicle_slider_thumb_style(StyleRefinement r, const SliderProps& s, const SliderAppearance& l,
                                           const theme::Theme& t) {
  r = headless::components::slider::thumb_shape(std::move(r), t.space[0], t.space[1]);
  const auto& gray = theme::gray_scale(t.scales);
  const auto& black = t.scales.black_alpha;
  if (s.disabled) {
    r.background = ks::solid(gray.step(1));
    r.box_shadow = std::vector { ks::ring(gray.step(6), false) };
    return r;
  }
  // The enabled thumb is white in light and dark mode alike; the variants differ in their shadows
  // alone, and only Soft brings in the accent.
  r.background = ks::solid(ks::kWhite);
  switch (variant_of(l)) {
    case 0:
      r.box_shadow = std::vector { ks::ring(black[2], false), ks::shadow(black[0], 0, 1, 3, 0, false),
                                   ks::shadow(black[0], 0, 2, 4, -1, false) };
      break;
    case 1: r.box_shadow = std::vector { ks::ring(black[3], false) }; break;
    default:
      r.box_shadow = std::vector { ks::ring(black[2], false), ks::ring(gray.alpha_step(2), false),
                                   ks::ring(accent_of(l, t).alpha_step(2), false),
                                   ks::shadow(gray.alpha_step(4), 0, 1, 2, 0, false),
                                   ks::shadow(gray.alpha_step(3), 0, 1, 3, -0.5f, false) };
      break;
  }
  return r;
}

void radicle_slider_styles(SliderProps& s, const SliderAppearance& l, const theme::Theme& t) {
  using loom::style::push_modifier;
  // The recipes run now and the lists keep their results, so a later change to the theme or the
  // disabled flag needs fresh lists and another call; calling twice on the same props stacks a
  // second set.
  push_modifier(s.root_style_modifiers, ks::refining(radicle_slider_root_style({}, s, t)));
  push_modifier(s.track_style_modifiers, ks::refining(radicle_slider_track_style({}, s, l, t)));
  push_modifier(s.range_style_modifiers, ks::refining(radicle_slider_range_style({}, s, l, t)));
  push_modifier(s.thumb_style_modifiers, ks::refining(radicle_slider_thumb_style({}, s, l, t)));
}

}  // namespace radicle::components::slider
