#pragma once
// The "Radicle" sizing of the application's text area: position relative,
// the whole container, padding by size and the field's corners. Its
// colours and text are the text field's (text_field.h).

#include "headless/components/field_appearance.h"
#include "headless/components/text_input/text_input_config.h"
#include "loom/style/style.h"
#include "theme/theme.h"

namespace radicle::components::text_area {

loom::style::StyleRefinement radicle_text_area_sizing(loom::style::StyleRefinement r,
                                                      const headless::components::FieldAppearance& field,
                                                      const theme::Theme& theme);

// The text field's slots over the area's sizing.
void radicle_text_area_styles(headless::components::text_input::TextInputConfig& config,
                              const headless::components::FieldAppearance& field, const theme::Theme& theme);

}  // namespace radicle::components::text_area
