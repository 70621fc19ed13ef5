#pragma once
// The "Radicle" dialog: the panel (padding and corners by size, the panel
// background, shadow level 6), its 16 px centre margin, and the title,
// body and action sections with the form sections shown in dialogs,
// drawers and settings panels. The application's dialog builds this panel
// in both kits; "Shadow UI" changes only the typography.

#include <cstdint>

#include "headless/components/dialog/dialog_content.h"
#include "loom/style/style.h"
#include "headless/components/kit_content.h"
#include "theme/theme.h"

namespace radicle::components::dialog {

// Size bytes beyond 3 read as 3.
void fill_dialog_panel(loom::style::StyleRefinement& r, std::uint8_t size, const theme::Theme& theme);
// Replaces the kit's panel list and sets the centre margin.
void radicle_dialog_content_styles(headless::components::dialog::DialogState& dialog, std::uint8_t size,
                                   const theme::Theme& theme);

// Title: 12 px below, font 5 / line height 5, weight 700, gray step 12.
loom::style::StyleRefinement radicle_dialog_top_section(loom::style::StyleRefinement r, const theme::Theme& theme);
// Body: 16 px below, font 2 / line height 2, gray step 12.
loom::style::StyleRefinement radicle_dialog_body_section(loom::style::StyleRefinement r, const theme::Theme& theme);
// Actions: a flex row at its end, 8 px apart on both axes (both kits).
loom::style::StyleRefinement dialog_actions_section(loom::style::StyleRefinement r, const theme::Theme& theme);
// A form's field name: 8 px below, font 3 / line height 3, weight 500.
loom::style::StyleRefinement form_field_name(loom::style::StyleRefinement r, const theme::Theme& theme);

// The kit's dialog entity: its size byte and the headless content beside
// it, which it dresses at each render.
struct DialogContent : headless::components::KitPopoverContent<DialogContent, headless::components::dialog::DialogContent> {
  static void dress(headless::components::dialog::DialogContent& c, std::uint8_t size, const theme::Theme& theme) {
    radicle_dialog_content_styles(*headless::components::dialog::dialog_content_state_mut(c), size, theme);
  }
};

}  // namespace radicle::components::dialog
