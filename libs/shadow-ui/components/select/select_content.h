#pragma once
// The "Shadow UI" select list and menu list: the list state's bytes give
// the size of the panel and rows, the rows' variant and the panel's role;
// the refinements replace the kit's lists before each render, so a change
// of scheme or mode shows on the next frame and nothing piles up.

#include "headless/components/menu/menu_content.h"
#include "headless/components/popover/popover_content.h"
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

// The kit's select list: an entity over a new list state, a new popover
// content state and the headless list made over the two. Its view dresses
// the headless list from the Theme and shows it; the popover root opens it
// like any content.
//
//   root.content_builder = make_content_builder<SelectContent>([](Window&, App& app) {
//     auto content = SelectContent::new_entity(app);
//     content.update(app, [](SelectContent& c, auto&) { push_item(*c.list->borrow_mut(), item); });
//     return content;
//   });
class SelectContent {
 public:
  headless::components::select::SelectListStateRc list;
  headless::components::popover::PopoverContentStateRc popover;
  loom::entity::Entity<headless::components::select::SelectContent> inner;

  static loom::entity::Entity<SelectContent> new_entity(loom::app::App& app);
  const headless::components::popover::PopoverContentStateRc& popover_content_state() const { return popover; }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

// The colour-scheme select's builders.
// Every row drawn Soft.
void soft_rows(headless::components::select::SelectListState& list);
// The panel in the Primary role.
void primary_panel(headless::components::select::SelectListState& list);
// The row's element id is its index among the entries.
void push_item(headless::components::select::SelectListState& list, headless::components::select::SelectItem item);

}  // namespace shadow_ui::components::select
