#pragma once
// The "Shadow UI" sizing of the application's text area: position
// relative, the whole container, padding on every side by size, the
// field's corners and corner smoothing. Colours and text are the text
// field's (text_field.h).

#include "headless/components/field_appearance.h"
#include "headless/components/text_input/text_input_config.h"
#include "loom/style/style.h"
#include "theme/theme.h"

namespace shadow_ui::components::text_area {

loom::style::StyleRefinement shadow_ui_text_area_sizing(loom::style::StyleRefinement r,
                                                        const headless::components::FieldAppearance& field,
                                                        const theme::Theme& theme);

// The text field's slots over the area's sizing.
void shadow_ui_text_area_styles(headless::components::text_input::TextInputConfig& config,
                                const headless::components::FieldAppearance& field, const theme::Theme& theme);

}  // namespace shadow_ui::components::text_area
