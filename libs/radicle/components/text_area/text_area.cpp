/*
 * Gives a text area its own padding and corners, then passes that sizing to the text field's slot
 * filler, which adds colours, text, placeholder, focus and selection on top.
 */
#include "radicle/components/text_area/text_area.h"

#include "headless/components/kit_style.h"
#include "radicle/components/text_field/text_field.h"

namespace radicle::components::text_area {

namespace ks = headless::components::kit_style;

loom::style::StyleRefinement radicle_text_area_sizing(loom::style::StyleRefinement r,
                                                      const headless::components::FieldAppearance& f,
                                                      const theme::Theme& t) {
  // The pair comes vertical first, the order text_area_box takes it in, and is worked out from the
  // field and the theme's space table.
  const auto [vertical, horizontal] = headless::components::text_area_padding(f, t.space);
  ks::text_area_box(r, vertical, horizontal, t.radius(f.radius, f.custom_radius));
  return r;
}

void radicle_text_area_styles(headless::components::text_input::TextInputConfig& config,
                              const headless::components::FieldAppearance& field, const theme::Theme& theme) {
  text_field::radicle_field_slots(config, radicle_text_area_sizing({}, field, theme), field, theme);
}

}  // namespace radicle::components::text_area
