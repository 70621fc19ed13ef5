#pragma once
// The "Radicle" look of menus and selects: the panel, its items container
// and separators, and the rows with their highlighted look, all taken from
// the Theme's scales. The refinements replace the kit's lists on the
// headless list state before each render, so a change of mode or accent
// shows on the next frame and nothing piles up across frames.
//
//   auto l = list->borrow_mut();
//   radicle::components::menu::radicle_menu_content_styles(*l, 1, app.global<theme::Theme>());

#include <cstdint>

#include "headless/components/menu/menu_content.h"
#include "loom/style/style.h"
#include "theme/color_role.h"
#include "theme/color_scale.h"
#include "theme/radius_kind.h"
#include "theme/theme.h"
#include "headless/components/kit_content.h"

namespace radicle::components::menu {

// What a row's look depends on, read from the appearance bytes of a menu
// or select row (their encodings differ; see menu_item_look and
// select_item_look).
struct ItemLook {
  std::size_t size { 1 };  // 0 to 2
  bool solid { true };
  bool high_contrast { false };
  theme::ColorRole role { theme::ColorRole::Muted };
  theme::ScaleColor color { theme::ScaleColor::ByRole };
  bool disabled { false };
  theme::RadiusKind radius { theme::RadiusKind::ThemeDefault };
};

// Menu rows: byte 0 the variant (0 Solid, any other Soft), byte 1 high
// contrast, byte 2 the size (beyond 2 reads as 2), byte 3 the role; corners
// of the theme default kind.
ItemLook menu_item_look(const headless::components::menu::MenuItem& item);
// The look with the list's bytes in place, as the list hands them to rows.
ItemLook menu_item_look(headless::components::menu::MenuItem item,
                        const headless::components::menu::MenuListState& list);

// Font size, line height and text colour of a row: gray a8 when disabled,
// accent a11 with a colour byte, the inherited colour without.
loom::style::StyleRefinement radicle_menu_item_style(loom::style::StyleRefinement r, const ItemLook& look,
                                                     const theme::Theme& theme);
// The row: corners, padding by size, height, a centred flex row, the text.
void fill_menu_item_row(loom::style::StyleRefinement& r, const ItemLook& look, const theme::Theme& theme);
// The highlighted row: Soft accent a4; Solid accent step 9 behind the
// contrast text, step 12 behind step 1 for a colourless high-contrast row.
void fill_item_focused(loom::style::StyleRefinement& r, const ItemLook& look, const theme::Theme& theme);

// Replaces the kit's lists on the menu list and on each of its rows.
void radicle_menu_content_styles(headless::components::menu::MenuListState& list, std::uint8_t size,
                                 const theme::Theme& theme);

// The panel of menus and selects: corners radius step 3 for size 0, step 4
// otherwise; the panel background and shadow level 5.
void fill_list_panel(loom::style::StyleRefinement& r, std::size_t size, const theme::Theme& theme);
// Padding 4, 8, 8 px by size.
void fill_list_container(loom::style::StyleRefinement& r, std::size_t size, const theme::Theme& theme);
// A 1 px gray a6 line with 8 px above and below and the given sides.
void fill_list_separator(loom::style::StyleRefinement& r, float left, float right, const theme::Theme& theme);

// Content size bytes beyond the table read as the largest size.
std::size_t list_size(std::uint8_t size);
// Role bytes beyond Danger read as Muted; colour bytes from 26 on as none.
theme::ColorRole role_byte(std::uint8_t b);
theme::ScaleColor color_byte(std::uint8_t b);

// The kit's menu entity: its size byte (0 to 2) and the headless content
// it dresses at each render.
struct MenuContent : headless::components::KitPopoverContent<MenuContent, headless::components::menu::MenuContent> {
  static void dress(headless::components::menu::MenuContent& c, std::uint8_t size, const theme::Theme& theme) {
    radicle_menu_content_styles(*c.list->borrow_mut(), size, theme);
  }
};

}  // namespace radicle::components::menu
