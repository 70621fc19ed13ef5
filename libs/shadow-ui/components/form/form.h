#pragma once
// Form, dialog and drawer typography in "Shadow UI": the text of field
// names, dialog titles and sections and the drawer title, coloured muted
// step 12; and the actions row both kits share.

#include "loom/style/style.h"
#include "theme/theme.h"

namespace shadow_ui::components::form {

// Padding bottom 8 px; 16 / 24 px at weight 500.
loom::style::StyleRefinement shadow_ui_form_field_name(loom::style::StyleRefinement r, const theme::Theme& theme);
// Margin bottom 12 px; 20 / 28 px at weight 700.
loom::style::StyleRefinement shadow_ui_dialog_title(loom::style::StyleRefinement r, const theme::Theme& theme);
// Margin bottom 16 px; 14 / 20 px.
loom::style::StyleRefinement shadow_ui_dialog_section(loom::style::StyleRefinement r, const theme::Theme& theme);
// 20 / 28 px at weight 700; the spacing is the headless drawer's.
loom::style::StyleRefinement shadow_ui_drawer_title(loom::style::StyleRefinement r, const theme::Theme& theme);
// A row ending at the right: 32 px side padding, 24 px at the bottom, 8 px gaps.
loom::style::StyleRefinement form_actions_section(loom::style::StyleRefinement r, const theme::Theme& theme);

}  // namespace shadow_ui::components::form
