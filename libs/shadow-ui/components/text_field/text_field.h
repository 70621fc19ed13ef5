#pragma once
// The "Shadow UI" recipes of the application's text field and text area,
// called in this order: sizing, colours, base style, focus ring
// (shadow_ui_focus_ring of the button), state style, placeholder. The
// results fill the headless field's four style slots: base, state,
// placeholder text style and focus.

#include "color/color.h"
#include "headless/components/field_appearance.h"
#include "headless/components/text_input/text_input_config.h"
#include "loom/style/style.h"
#include "loom/style/text_style.h"
#include "theme/theme.h"

namespace shadow_ui::components::text_field {

using headless::components::FieldAppearance;

// Width and height 100 %, the height of the size, side padding, corners
// and corner smoothing.
loom::style::StyleRefinement shadow_ui_text_field_sizing(loom::style::StyleRefinement r, const FieldAppearance& field,
                                                         const theme::Theme& theme);
loom::style::StyleRefinement shadow_ui_text_field_colors(loom::style::StyleRefinement r, const FieldAppearance& field,
                                                         const theme::Theme& theme);
// Font size, line height and text colour of the size.
loom::style::StyleRefinement shadow_ui_text_field_base_style(loom::style::StyleRefinement r,
                                                             const FieldAppearance& field, const theme::Theme& theme);
// Role step 12 for Soft, muted step 12 otherwise.
color::Hsla shadow_ui_text_field_text_color(std::uint8_t variant, theme::ColorRole role, const theme::Theme& theme);
// The disabled field's gray a6, else the colour above.
color::Hsla shadow_ui_text_field_shown_text_color(const FieldAppearance& field, const theme::Theme& theme);
loom::style::TextStyleRefinement shadow_ui_text_field_placeholder_style(loom::style::TextStyleRefinement r,
                                                                        std::uint8_t variant, theme::ColorRole role,
                                                                        const theme::Theme& theme);
// Background gray step 3 and text gray a9.
loom::style::StyleRefinement shadow_ui_text_field_state_style(loom::style::StyleRefinement r, const theme::Theme& theme);
// The active scheme's text selection colour.
color::Hsla shadow_ui_text_field_selection_color(const theme::Theme& theme);

// Fills a text input's four style slots from the recipes: its text style
// (sizing, colours, base style), the second slot (the masked state's
// style), the placeholder's text style and the focus ring; and the
// selection colour. The steps go
// after the owner's own, which so keep the upper hand.
void shadow_ui_text_field_styles(headless::components::text_input::TextInputConfig& config, const FieldAppearance& field,
                                 const theme::Theme& theme);
// The same over a sizing already made (the text area's).
void shadow_ui_field_slots(headless::components::text_input::TextInputConfig& config, loom::style::StyleRefinement sizing,
                           const FieldAppearance& field, const theme::Theme& theme);

// The corner radius of a field's size.
float shadow_ui_field_radius(const FieldAppearance& field, const theme::Theme& theme);

}  // namespace shadow_ui::components::text_field
