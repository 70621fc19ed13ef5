#pragma once
// The "Shadow UI" select list and menu list: the list state's bytes give
// the size of the panel and rows, the rows' variant and the panel's role;
// the refinements replace the kit's lists before each render, so a change
// of scheme or mode shows on the next frame and nothing piles up.

#include "headless/components/menu/menu_content.h"
#include "headless/components/select/select_content.h"
#include "theme/theme.h"

namespace shadow_ui::components::select {

// The row's two lists: base (sizing, corners, text) and highlighted. Bytes:
// 1 size, 2 corner kind, 3 variant (1 Solid, any other Soft), 4 role.
headless::components::select::SelectItem shadow_ui_select_item_styles(headless::components::select::SelectItem item,
                                                                       const theme::Theme& theme);
// Panel, viewport and separator, and every row as the list hands its bytes down.
void shadow_ui_select_content_styles(headless::components::select::SelectListState& list, const theme::Theme& theme);
// The same panel recipe for menus (bytes: 2 size, 3 role); rows take the
// text colour and the highlight (byte 0: 0 Solid, any other Soft).
void shadow_ui_menu_content_styles(headless::components::menu::MenuListState& list, const theme::Theme& theme);

// The colour-scheme select's builders.
// Every row drawn Soft.
void soft_rows(headless::components::select::SelectListState& list);
// The panel in the Primary role.
void primary_panel(headless::components::select::SelectListState& list);
// The row's element id is its index among the entries.
void push_item(headless::components::select::SelectListState& list, headless::components::select::SelectItem item);

}  // namespace shadow_ui::components::select
