/*
 * Turns a field's size, variant, role, radius and disabled flag into the styles of a headless text
 * input. Sizing, colours and base style are chained over one refinement, while the state style,
 * the placeholder and the focus ring each start from an empty one. shadow_ui_field_slots pushes
 * them all with the selection colour in one call; a text field reaches it with the sizing made
 * here, other callers bring their own.
 */
#include "shadow-ui/components/text_field/text_field.h"

#include <algorithm>
#include <array>

#include "headless/components/field_slots.h"
#include "headless/components/kit_style.h"
#include "shadow-ui/components/button/button.h"

namespace shadow_ui::components::text_field {

namespace {
using color::Hsla;
using loom::style::StyleRefinement;
using theme::Theme;
namespace ks = headless::components::kit_style;

}  // namespace

float shadow_ui_field_radius(const FieldAppearance& f, const Theme& t) {
  // Radius step by size index: the two smallest sizes share step 3, and index 2 takes step 4. The
  // index must stay below 4.
  constexpr std::array<std::size_t, 4> kRadiusStep { 3, 3, 4, 5 };
  return button::shadow_ui_radius(t, f.radius, kRadiusStep[headless::components::field_size_index(f)]);
}

StyleRefinement shadow_ui_text_field_sizing(StyleRefinement r, const FieldAppearance& f, const Theme& t) {
  const std::size_t n = headless::components::field_size_index(f);
  const auto& space = t.space;
  // The smallest height is a step and a quarter: with space[3] at 16 it is 20. The others are
  // spacing steps as they stand.
  const std::array<float, 4> heights { space[3] * 1.25f, space[4], space[5], space[6] };
  const float pad = n < 2 ? space[1] : space[2];
  r.corner_superellipse = 0.5f;
  r.size.width = loom::geometry::DefiniteLength::fraction(1);
  r.size.height = loom::geometry::DefiniteLength::fraction(1);
  // Equal minimum and maximum pin the height, so the full height asked for above cannot stretch
  // the field.
  r.min_size.height = ks::px_length(heights[n]);
  r.max_size.height = ks::px_length(heights[n]);
  r.padding.left = ks::px_definite(pad);
  r.padding.right = ks::px_definite(pad);
  ks::set_corner_radii(r, shadow_ui_field_radius(f, t));
  return r;
}

StyleRefinement shadow_ui_text_field_colors(StyleRefinement r, const FieldAppearance& f, const Theme& t) {
  const auto& s = t.polychromy();
  // Leaves before the switch, so a disabled field has a flat gray fill and gets no shadow or ring
  // from its variant.
  if (f.disabled) {
    r.background = ks::solid(s.gray_scale.step(3));
    return r;
  }
  const Hsla surface = theme::page_surface(s.dark());
  switch (f.variant) {
    case 0:
      r.background = ks::solid(surface);
      r.box_shadow = ks::with_level({}, Theme::shadows_from_scale(s)[0]);
      break;
    case 1:
      r.background = ks::solid(surface);
      r.box_shadow = std::vector { ks::ring(s.muted_scale.alpha_step(5)) };
      break;
    case 2: r.background = ks::solid(Theme::scheme_role_colors(s, f.role).alpha_step(3)); break;
    // Any other variant passes the refinement on as it came, with no fill or shadow added.
    default: break;
  }
  return r;
}

Hsla shadow_ui_text_field_text_color(std::uint8_t variant, theme::ColorRole role, const Theme& t) {
  const auto& s = t.polychromy();
  return variant == 2 ? Theme::scheme_role_colors(s, role).step(12) : s.muted_scale.step(12);
}

Hsla shadow_ui_text_field_shown_text_color(const FieldAppearance& f, const Theme& t) {
  if (f.disabled) return t.polychromy().gray_scale.alpha_step(6);
  return shadow_ui_text_field_text_color(f.variant, f.role, t);
}

StyleRefinement shadow_ui_text_field_base_style(StyleRefinement r, const FieldAppearance& f, const Theme& t) {
  const std::size_t n = headless::components::field_size_index(f);
  r.text.font_size = ks::px_absolute(t.font_sizes[n]);
  // The line height is read one step above the font size: index 2 pairs font_sizes[2] with
  // line_heights[3].
  r.text.line_height = ks::px_definite(t.line_heights[n + 1]);
  r.text.color = shadow_ui_text_field_shown_text_color(f, t);
  return r;
}

loom::style::TextStyleRefinement shadow_ui_text_field_placeholder_style(loom::style::TextStyleRefinement r,
                                                                        std::uint8_t variant, theme::ColorRole role,
                                                                        const Theme& t) {
  Hsla c = shadow_ui_text_field_text_color(variant, role, t);
  // Overwrites the alpha instead of scaling it. The disabled flag is not an input here, so a
  // disabled field's placeholder keeps its variant's colour.
  c.a = 0.6f;
  r.color = c;
  return r;
}

void shadow_ui_field_slots(headless::components::text_input::TextInputConfig& config, StyleRefinement sizing,
                           const FieldAppearance& f, const Theme& t) {
  // The list is positional: base, state, placeholder, focus, selection. Base and state have the
  // same type, so swapping them would still compile.
  headless::components::push_field_slots(
      config, { shadow_ui_text_field_base_style(shadow_ui_text_field_colors(std::move(sizing), f, t), f, t),
                shadow_ui_text_field_state_style({}, t),
                shadow_ui_text_field_placeholder_style({}, f.variant, f.role, t),
                button::shadow_ui_focus_ring({}, f.role, f.disabled, t),
                shadow_ui_text_field_selection_color(t) });
}

void shadow_ui_text_field_styles(headless::components::text_input::TextInputConfig& config, const FieldAppearance& f,
                                 const Theme& t) {
  shadow_ui_field_slots(config, shadow_ui_text_field_sizing({}, f, t), f, t);
}

color::Hsla shadow_ui_text_field_selection_color(const Theme& t) { return t.polychromy().selection; }

StyleRefinement shadow_ui_text_field_state_style(StyleRefinement r, const Theme& t) {
  const auto& gray = t.polychromy().gray_scale;
  r.background = ks::solid(gray.step(3));
  r.text.color = gray.alpha_step(9);
  return r;
}

}  // namespace shadow_ui::components::text_field
