#pragma once
// The "Radicle" recipes of the application's text field (the text area
// takes the same colours, see text_area.h): sizing, colours, text colour
// and size, placeholder, selection colour, focus ring and the muted look,
// all from the Theme's scales. radicle_text_field_styles hands them to the
// headless field's four style slots: base (sizing, colours, base style),
// the masked state (the muted look), placeholder text style and focus, and
// the selection colour to its selection slot.

#include "color/color.h"
#include "headless/components/field_appearance.h"
#include "headless/components/text_input/text_input_config.h"
#include "loom/style/style.h"
#include "loom/style/text_style.h"
#include "theme/theme.h"

namespace radicle::components::text_field {

using headless::components::FieldAppearance;

// Width and height 100 %, the height of the size, side padding and corners.
loom::style::StyleRefinement radicle_text_field_sizing(loom::style::StyleRefinement r, const FieldAppearance& field,
                                                       const theme::Theme& theme);
// Background and shadows by variant (gray a3 when disabled).
loom::style::StyleRefinement radicle_text_field_colors(loom::style::StyleRefinement r, const FieldAppearance& field,
                                                       const theme::Theme& theme);
// Font size, line height and text colour of the size.
loom::style::StyleRefinement radicle_text_field_base_style(loom::style::StyleRefinement r, const FieldAppearance& field,
                                                           const theme::Theme& theme);
color::Hsla radicle_text_field_text_color(const FieldAppearance& field, const theme::Theme& theme);
// The text colour at alpha 0.6.
loom::style::TextStyleRefinement radicle_text_field_placeholder_style(loom::style::TextStyleRefinement r,
                                                                      const FieldAppearance& field,
                                                                      const theme::Theme& theme);
color::Hsla radicle_text_field_selection_color(const FieldAppearance& field, const theme::Theme& theme);
// A 2 px outline in accent a8 (gray a8 when disabled).
loom::style::StyleRefinement radicle_text_field_focus_style(loom::style::StyleRefinement r, const FieldAppearance& field,
                                                            const theme::Theme& theme);
// Background gray a3 and text gray a9.
loom::style::StyleRefinement radicle_text_field_muted_style(loom::style::StyleRefinement r, const theme::Theme& theme);

// Fills a text input's four style slots from the recipes, after the
// owner's own steps (which so keep the upper hand).
void radicle_text_field_styles(headless::components::text_input::TextInputConfig& config, const FieldAppearance& field,
                               const theme::Theme& theme);
// The same over a sizing already made (the text area's).
void radicle_field_slots(headless::components::text_input::TextInputConfig& config, loom::style::StyleRefinement sizing,
                         const FieldAppearance& field, const theme::Theme& theme);

}  // namespace radicle::components::text_field
