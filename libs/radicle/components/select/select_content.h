#pragma once
// The "Radicle" look of select lists: the menu's panel and items container,
// separators set further in (past the indicator column), rows with the
// select item sizing and the menu row's corners, text and highlight, and
// the indicator box. Refinements replace the kit's lists before each
// render, as for menus.

#include <cstdint>

#include "headless/components/select/select_content.h"
#include "radicle/components/menu/menu_content.h"
#include "headless/components/kit_content.h"

namespace radicle::components::select {

// Select rows: byte 0 high contrast, byte 1 the size (beyond 2 reads as 2),
// byte 2 the corner kind, byte 3 the variant (1 Solid, any other Soft),
// byte 4 the role.
menu::ItemLook select_item_look(const headless::components::select::SelectItem& item);
// The look with the list's bytes in place, as the list hands them to rows.
menu::ItemLook select_item_look(headless::components::select::SelectItem item,
                                const headless::components::select::SelectListState& list);

// Replaces the kit's lists on the list and its rows (the rows' selected
// list is left to the owner).
void radicle_select_content_styles(headless::components::select::SelectListState& list, std::uint8_t size,
                                   const theme::Theme& theme);

// The kit's select entity: its size byte (0 to 2) and the headless content
// it dresses at each render.
struct SelectContent : headless::components::KitPopoverContent<SelectContent, headless::components::select::SelectContent> {
  static void dress(headless::components::select::SelectContent& c, std::uint8_t size, const theme::Theme& theme) {
    radicle_select_content_styles(*c.list->borrow_mut(), size, theme);
  }
};

}  // namespace radicle::components::select
