#pragma once
// The "Radicle" sizing of the application's text area: position relative,
// the whole container, padding by size and the field's corners. Its
// colours and text are the text field's (text_field.h).

#include "headless/components/field_appearance.h"
#include "loom/style/style.h"
#include "theme/theme.h"

namespace radicle::components::text_area {

loom::style::StyleRefinement radicle_text_area_sizing(loom::style::StyleRefinement r,
                                                      const headless::components::FieldAppearance& field,
                                                      const theme::Theme& theme);

}  // namespace radicle::components::text_area
