/*
 * Turns the raw appearance bytes of menu rows into an ItemLook and writes Theme values for that
 * look into style refinements. radicle_menu_content_styles is the entry point: it dresses the
 * panel, items container and separators at once and leaves a callback on the list for the rows.
 * That callback merges the list's bytes into the row's, decodes them, and fills the plain and
 * highlighted row styles from the same look. The byte decoders and the panel, container, separator
 * and highlight fills also serve select lists.
 */
#include "radicle/components/menu/menu_content.h"

#include <algorithm>

#include "headless/components/kit_style.h"

namespace radicle::components::menu {

namespace {

namespace ks = headless::components::kit_style;
using headless::components::menu::MenuItem;
using headless::components::menu::MenuListState;
using loom::style::StyleRefinement;

const theme::ColorScale& accent_of(const ItemLook& look, const theme::Theme& t) {
  return theme::scale_for_color(t.scales, look.color, look.role);
}

}  // namespace

// The table lookups by size in fill_menu_item_row rely on this clamp: a byte of 7 becomes 2, so
// size + 4 is at most 6.
std::size_t list_size(std::uint8_t size) { return std::min<std::size_t>(size, 2); }

theme::ColorRole role_byte(std::uint8_t b) {
  return b <= static_cast<std::uint8_t>(theme::ColorRole::Danger) ? static_cast<theme::ColorRole>(b) : theme::ColorRole::Muted;
}
// The range test comes before the cast, so a byte past the table never turns into an enum value
// without a name; ByRole leaves the choice of scale to the role.
theme::ScaleColor color_byte(std::uint8_t b) {
  return b < static_cast<std::uint8_t>(theme::ScaleColor::ByRole) ? static_cast<theme::ScaleColor>(b)
                                                                   : theme::ScaleColor::ByRole;
}

ItemLook menu_item_look(const MenuItem& item) {
  ItemLook look;
  look.solid = item.appearance[0] == 0;
  look.high_contrast = item.appearance[1] != 0;
  look.size = list_size(item.appearance[2]);
  look.role = role_byte(item.appearance[3]);
  look.color = color_byte(item.color);
  look.disabled = item.disabled;
  return look;
}

// The item comes by value, so the merge changes a copy and the row keeps its own bytes. The list
// decides variant, contrast and size; byte 3, the role, stays the row's.
ItemLook menu_item_look(MenuItem item, const MenuListState& list) {
  for (std::size_t i = 0; i < 3; ++i) item.appearance[i] = list.appearance[i];
  // 26 stands for no colour: a row with colour 5 keeps it, and only a colourless row takes the
  // list's.
  if (item.color == 26) item.color = list.color;
  return menu_item_look(item);
}

StyleRefinement radicle_menu_item_style(StyleRefinement r, const ItemLook& look, const theme::Theme& t) {
  r.text.font_size = ks::px_absolute(t.font_sizes[look.size]);
  r.text.line_height = ks::px_definite(t.line_heights[look.size]);
  // Disabled is tested first so that gray wins over a colour byte. When neither branch runs,
  // text.color stays as it came in.
  if (look.disabled) {
    r.text.color = theme::gray_scale(t.scales).alpha_step(8);
  } else if (look.color != theme::ScaleColor::ByRole) {
    r.text.color = accent_of(look, t).alpha_step(11);
  }
  return r;
}

void fill_menu_item_row(StyleRefinement& r, const ItemLook& look, const theme::Theme& t) {
  ks::set_corner_radii(r, t.radius(look.radius, t.custom_radius));
  // Both indices shift with the size: size 0 pads with space[1] and is space[4] high, size 2 pads
  // with space[3] and is space[6] high.
  const float pad = t.space[look.size + 1];
  r.padding.left = ks::px_definite(pad);
  r.padding.right = ks::px_definite(pad);
  r.size.height = ks::px_length(t.space[look.size + 4]);
  r.display = loom::style::Display::Flex;
  r.flex_direction = loom::style::FlexDirection::Row;
  r.align_items = loom::style::AlignItems::Center;
  r.justify_content = loom::style::AlignContent::FlexStart;
  // The text step takes the refinement by value and returns it, so the result must be assigned
  // back to keep the fields set above.
  r = radicle_menu_item_style(std::move(r), look, t);
}

void fill_item_focused(StyleRefinement& r, const ItemLook& look, const theme::Theme& t) {
  const theme::ColorScale& accent = accent_of(look, t);
  // Soft changes only the background, so the row's text colour stays; both solid cases set a text
  // colour to go with their fill.
  if (!look.solid) {
    r.background = ks::solid(accent.alpha_step(4));
  } else if (look.color == theme::ScaleColor::ByRole && look.high_contrast) {
    r.background = ks::solid(accent.step(12));
    r.text.color = accent.step(1);
  } else {
    r.background = ks::solid(accent.step(9));
    r.text.color = accent.contrast;
  }
}

void fill_list_panel(StyleRefinement& r, std::size_t size, const theme::Theme& t) {
  ks::set_corner_radii(r, t.radius_steps[size == 0 ? 2 : 3]);
  r.background = ks::solid(theme::Theme::panel_background(t.scales));
  r.box_shadow = ks::with_level({}, theme::Theme::overlay_shadows(t.scales)[4]);
}

void fill_list_container(StyleRefinement& r, std::size_t size, const theme::Theme& t) {
  const float pad = t.space[size == 0 ? 0 : 1];
  r.padding.top = ks::px_definite(pad);
  r.padding.bottom = ks::px_definite(pad);
  r.padding.left = ks::px_definite(pad);
  r.padding.right = ks::px_definite(pad);
}

void fill_list_separator(StyleRefinement& r, float left, float right, const theme::Theme& t) {
  r.size.height = ks::px_length(1);
  r.background = ks::solid(theme::gray_scale(t.scales).alpha_step(6));
  r.margin.top = ks::px_length(t.space[1]);
  r.margin.bottom = ks::px_length(t.space[1]);
  r.margin.left = ks::px_length(left);
  r.margin.right = ks::px_length(right);
}

void radicle_menu_content_styles(MenuListState& list, std::uint8_t size_byte, const theme::Theme& t) {
  const std::size_t size = list_size(size_byte);
  ks::replace_modifiers(list.content_style, ks::refining_in_place([&](StyleRefinement& r) { fill_list_panel(r, size, t); }));
  ks::replace_modifiers(list.items_container_style,
               ks::refining_in_place([&](StyleRefinement& r) { fill_list_container(r, size, t); }));
  const float side = t.space[size == 2 ? 2 : 1];
  ks::replace_modifiers(list.separator_style,
               ks::refining_in_place([&](StyleRefinement& r) { fill_list_separator(r, side, side, t); }));
  // The callback outlives this call, so it captures a copy of the Theme rather than the caller's
  // reference. The list is passed in at call time, so its bytes are read when a row is dressed,
  // not now.
  list.style_item = std::make_shared<const std::function<void(MenuItem&, const MenuListState&)>>(
      [t](MenuItem& item, const MenuListState& l) {
        const ItemLook look = menu_item_look(item, l);
        ks::replace_modifiers(item.row_style, ks::refining_in_place([&](StyleRefinement& r) { fill_menu_item_row(r, look, t); }));
        ks::replace_modifiers(item.focused_style, ks::refining_in_place([&](StyleRefinement& r) { fill_item_focused(r, look, t); }));
      });
}

}  // namespace radicle::components::menu
