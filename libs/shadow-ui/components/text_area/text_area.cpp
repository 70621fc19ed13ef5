/*
 * Makes the text area's box and passes it to the text field's slot filler, which lays colours and
 * base style over it and adds the state, placeholder, focus and selection looks.
 */
#include "shadow-ui/components/text_area/text_area.h"

#include "headless/components/kit_style.h"
#include "shadow-ui/components/text_field/text_field.h"

namespace shadow_ui::components::text_area {

namespace ks = headless::components::kit_style;

loom::style::StyleRefinement shadow_ui_text_area_sizing(loom::style::StyleRefinement r,
                                                        const headless::components::FieldAppearance& f,
                                                        const theme::Theme& t) {
  const auto [vertical, horizontal] = headless::components::text_area_padding(f, t.space);
  r.corner_superellipse = 0.5f;
  // The radius comes from the text field's own helper, so a field and an area of equal size and
  // radius setting have equal corners.
  ks::text_area_box(r, vertical, horizontal, text_field::shadow_ui_field_radius(f, t));
  return r;
}

void shadow_ui_text_area_styles(headless::components::text_input::TextInputConfig& config,
                                const headless::components::FieldAppearance& field, const theme::Theme& theme) {
  text_field::shadow_ui_field_slots(config, shadow_ui_text_area_sizing({}, field, theme), field, theme);
}

}  // namespace shadow_ui::components::text_area
