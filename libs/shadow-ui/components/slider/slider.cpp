/*
 * Computes the slider's look as four refinements, for root, track, range and thumb, and pushes
 * each on its own modifier list of the slider. The headless helpers set the shape first, then the
 * active scheme's colours go over it; the root gets a shape only. Disabled is tested before
 * variant and role, so a disabled slider looks the same whatever its appearance. The values are
 * worked out when shadow_ui_slider_styles is called, so orientation and the disabled flag must be
 * set before that.
 */
#include "shadow-ui/components/slider/slider.h"

#include <vector>

#include "headless/components/kit_style.h"
#include "theme/color_palette.h"

namespace shadow_ui::components::slider {

namespace {
using loom::style::StyleRefinement;
using theme::Theme;
namespace ks = headless::components::kit_style;

bool horizontal(const SliderProps& s) { return s.orientation == headless::components::Axis::Horizontal; }
// Clamps from above: 7 becomes 2 and lands in the default branch of the switches below, as Soft
// does.
std::uint8_t variant_of(const SliderAppearance& l) { return l.variant > 2 ? 2 : l.variant; }
// The palette's light gray alpha steps, the same in both modes.
color::Hsla light_gray(int n) {
  // Steps count from 1 and the array from 0, so light_gray(2) reads element 1. n must be at least
  // 1, since 0 would wrap to a huge index.
  return theme::color_palette()[theme::PaletteIndex::Gray].light_alpha[static_cast<std::size_t>(n - 1)];
}
}  // namespace

StyleRefinement shadow_ui_slider_root_style(StyleRefinement r, const SliderProps& s, const Theme& t) {
  return headless::components::slider::root_box_shape(std::move(r), horizontal(s), t.space[0], t.space[1]);
}

StyleRefinement shadow_ui_slider_track_style(StyleRefinement r, const SliderProps& s, const SliderAppearance& l,
                                             const Theme& t) {
  r = headless::components::slider::track_shape(std::move(r), horizontal(s), t.space[1]);
  const auto& scheme = t.polychromy();
  const auto& muted = scheme.muted_scale;
  if (s.disabled) {
    r.background = ks::solid(scheme.gray_scale.step(2));
    r.box_shadow = std::vector { ks::ring(muted.alpha_step(4)) };
    return r;
  }
  switch (variant_of(l)) {
    case 0:
      r.background = ks::solid(muted.alpha_step(3));
      r.box_shadow = ks::with_level({}, Theme::shadows_from_scale(scheme)[0]);
      break;
    case 1:
      r.background = ks::solid(muted.alpha_step(3));
      r.box_shadow = std::vector { ks::ring(muted.alpha_step(5)) };
      break;
    default: r.background = ks::solid(muted.alpha_step(4)); break;
  }
  return r;
}

StyleRefinement shadow_ui_slider_range_style(StyleRefinement r, const SliderProps& s, const SliderAppearance& l,
                                             const Theme& t) {
  r = headless::components::slider::range_placement(std::move(r), horizontal(s));
  const auto& scheme = t.polychromy();
  if (s.disabled) {
    r.background = ks::solid(scheme.gray_scale.step(5));
    return r;
  }
  const auto& muted = scheme.muted_scale;
  const auto& role = Theme::scheme_role_colors(scheme, l.role);
  switch (variant_of(l)) {
    case 0: {
      r.background = ks::solid(Theme::role_color(scheme, l.role));
      std::vector<loom::style::BoxShadow> shadows { ks::ring(muted.alpha_step(3)) };
      // High contrast drops the role's ring and takes the gray ring one step up, so the list holds
      // three shadows instead of four.
      if (!l.high_contrast) shadows.push_back(ks::ring(role.alpha_step(4)));
      shadows.push_back(ks::ring(light_gray(l.high_contrast ? 2 : 1)));
      shadows.push_back(ks::inset(light_gray(2), 0, 1.5f, 2, 0));
      r.box_shadow = std::move(shadows);
      break;
    }
    case 1:
      r.background = ks::solid(Theme::role_color(scheme, l.role));
      r.box_shadow = std::vector { ks::ring(muted.alpha_step(5)) };
      break;
    // Soft fills with the role's step 6, not with the role colour that the other two variants use.
    default: r.background = ks::solid(role.step(6)); break;
  }
  return r;
}

StyleRefinement shadow_ui_slider_thumb_style(StyleRefinement r, const SliderProps& s, const Theme& t) {
  r = headless::components::slider::thumb_shape(std::move(r), t.space[0], t.space[1]);
  ks::set_corner_radii(r, 9999);
  const auto& scheme = t.polychromy();
  if (s.disabled) {
    r.background = ks::solid(scheme.gray_scale.step(2));
    r.box_shadow = std::vector { ks::ring(scheme.gray_scale.step(6), false) };
    return r;
  }
  r.background = ks::solid(ks::kWhite);
  // White fill and light gray shadow are the same in light and dark mode; the ring alone follows
  // the scheme.
  r.box_shadow = std::vector { ks::shadow(light_gray(2), 0, 1, 2, 0, false), ks::ring(scheme.muted_scale.alpha_step(5), false) };
  return r;
}

void shadow_ui_slider_styles(SliderProps& s, const SliderAppearance& l, const Theme& t) {
  using loom::style::push_modifier;
  push_modifier(s.root_style_modifiers, ks::refining(shadow_ui_slider_root_style({}, s, t)));
  push_modifier(s.track_style_modifiers, ks::refining(shadow_ui_slider_track_style({}, s, l, t)));
  push_modifier(s.range_style_modifiers, ks::refining(shadow_ui_slider_range_style({}, s, l, t)));
  push_modifier(s.thumb_style_modifiers, ks::refining(shadow_ui_slider_thumb_style({}, s, t)));
}

}  // namespace shadow_ui::components::slider
