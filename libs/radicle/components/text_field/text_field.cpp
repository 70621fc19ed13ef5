/*
 * Turns a field's size, variant, colour and disabled flag into the refinements a headless text
 * input wears. The base look is one refinement passed through sizing, colours and base style in
 * turn, each writing fields the others leave alone; the muted, placeholder and focus looks start
 * empty. radicle_field_slots assembles them and takes the sizing from its caller, which lets the
 * text area share the rest.
 */
#include "radicle/components/text_field/text_field.h"

#include <algorithm>

#include "headless/components/field_slots.h"
#include "headless/components/kit_style.h"

namespace radicle::components::text_field {

namespace {
using color::Hsla;
using loom::style::StyleRefinement;
namespace ks = headless::components::kit_style;

const theme::ColorScale& accent_of(const FieldAppearance& f, const theme::Theme& t) {
  return theme::scale_for_color(t.scales, f.color, f.role);
}
}  // namespace

StyleRefinement radicle_text_field_sizing(StyleRefinement r, const FieldAppearance& f, const theme::Theme& t) {
  const std::size_t n = headless::components::field_size_index(f);
  r.size.width = loom::geometry::DefiniteLength::fraction(1);
  r.size.height = loom::geometry::DefiniteLength::fraction(1);
  // Equal minimum and maximum pin the height, so the full-height fraction above gives way to the
  // space table: size index 0 reads space[3] and index 2 reads space[5].
  r.min_size.height = ks::px_length(t.space[n + 3]);
  r.max_size.height = ks::px_length(t.space[n + 3]);
  // Indices 0 and 1 share one side padding; larger ones take the next space step.
  const float pad = n < 2 ? t.space[1] : t.space[2];
  r.padding.left = ks::px_definite(pad);
  r.padding.right = ks::px_definite(pad);
  ks::set_corner_radii(r, t.radius(f.radius, f.custom_radius));
  return r;
}

StyleRefinement radicle_text_field_colors(StyleRefinement r, const FieldAppearance& f, const theme::Theme& t) {
  const auto& gray = theme::gray_scale(t.scales);
  // Disabled wins over the variant and sets no shadow, so a disabled field gets the same gray
  // background in each variant.
  if (f.disabled) {
    r.background = ks::solid(gray.alpha_step(3));
    return r;
  }
  const Hsla surface = theme::page_surface(t.scales.dark == 1);
  switch (f.variant) {
    case 0:
      r.background = ks::solid(surface);
      r.box_shadow = ks::with_level({}, theme::overlay_shadows(t.scales)[0]);
      break;
    case 1:
      r.background = ks::solid(surface);
      r.box_shadow = std::vector { ks::ring(gray.alpha_step(7)) };
      break;
    case 2: r.background = ks::solid(accent_of(f, t).alpha_step(3)); break;
    // Variants above 2 set neither background nor shadow and keep whatever the refinement came in
    // with.
    default: break;
  }
  return r;
}

Hsla radicle_text_field_text_color(const FieldAppearance& f, const theme::Theme& t) {
  if (f.disabled) return theme::gray_scale(t.scales).alpha_step(6);
  return f.variant == 2 ? accent_of(f, t).step(12) : theme::gray_scale(t.scales).step(12);
}

StyleRefinement radicle_text_field_base_style(StyleRefinement r, const FieldAppearance& f, const theme::Theme& t) {
  const std::size_t n = headless::components::field_size_index(f);
  r.text.font_size = ks::px_absolute(t.font_sizes[n]);
  // Line heights are read one place further on than font sizes, so index 1 pairs font_sizes[1]
  // with line_heights[2].
  r.text.line_height = ks::px_definite(t.line_heights[n + 1]);
  r.text.color = radicle_text_field_text_color(f, t);
  return r;
}

loom::style::TextStyleRefinement radicle_text_field_placeholder_style(loom::style::TextStyleRefinement r,
                                                                      const FieldAppearance& f, const theme::Theme& t) {
  Hsla c = radicle_text_field_text_color(f, t);
  // Replaces the alpha instead of scaling it, so the result is 0.6 even from the disabled colour,
  // which is itself an alpha step.
  c.a = 0.6f;
  r.color = c;
  return r;
}

Hsla radicle_text_field_selection_color(const FieldAppearance& f, const theme::Theme& t) {
  return accent_of(f, t).alpha_step(5);
}

StyleRefinement radicle_text_field_focus_style(StyleRefinement r, const FieldAppearance& f, const theme::Theme& t) {
  r.outline_width = ks::px_absolute(2);
  r.outline_color =
      f.disabled ? theme::gray_scale(t.scales).alpha_step(8) : accent_of(f, t).alpha_step(8);
  return r;
}

StyleRefinement radicle_text_field_muted_style(StyleRefinement r, const theme::Theme& t) {
  const auto& gray = theme::gray_scale(t.scales);
  r.background = ks::solid(gray.alpha_step(3));
  r.text.color = gray.alpha_step(9);
  return r;
}

void radicle_field_slots(headless::components::text_input::TextInputConfig& config, StyleRefinement sizing,
                         const FieldAppearance& f, const theme::Theme& t) {
  // The braces fill the slots by position: base, muted, placeholder, focus, selection. Three of
  // them share a type, so swapping those would still compile.
  headless::components::push_field_slots(
      config, { radicle_text_field_base_style(radicle_text_field_colors(std::move(sizing), f, t), f, t),
                radicle_text_field_muted_style({}, t), radicle_text_field_placeholder_style({}, f, t),
                radicle_text_field_focus_style({}, f, t), radicle_text_field_selection_color(f, t) });
}

void radicle_text_field_styles(headless::components::text_input::TextInputConfig& config, const FieldAppearance& f,
                               const theme::Theme& t) {
  radicle_field_slots(config, radicle_text_field_sizing({}, f, t), f, t);
}

}  // namespace radicle::components::text_field
