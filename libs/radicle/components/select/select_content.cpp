/*
 * Dresses a select list from the Theme, reusing the menu's panel, container, separator, text and
 * highlight fills. The select's own part is its byte layout, its row and indicator base styles and
 * its separator insets. Rows are styled directly in a loop over the list's entries, so they must
 * be in the list before radicle_select_content_styles runs.
 */
#include "radicle/components/select/select_content.h"

#include "headless/components/kit_style.h"
#include "headless/style_steps.h"

namespace radicle::components::select {

namespace {

namespace ks = headless::components::kit_style;
using headless::components::select::SelectItem;
using headless::components::select::SelectListState;
using loom::style::StyleRefinement;
using menu::ItemLook;

void fill_row(StyleRefinement& r, const ItemLook& look, const theme::Theme& t) {
  // The headless row layout goes first; corners and text are then written over it, so the look
  // wins where they touch the same field.
  r = headless::select_item_row_style(std::move(r), static_cast<std::uint8_t>(look.size), t.space);
  ks::set_corner_radii(r, t.radius(look.radius, t.custom_radius));
  r = menu::radicle_menu_item_style(std::move(r), look, t);
}

void fill_indicator(StyleRefinement& r, const ItemLook& look, const theme::Theme& t) {
  r = headless::select_item_indicator_style(std::move(r), static_cast<std::uint8_t>(look.size), t.space);
}

theme::RadiusKind radius_byte(std::uint8_t b) {
  return b <= static_cast<std::uint8_t>(theme::RadiusKind::ThemeDefault) ? static_cast<theme::RadiusKind>(b)
                                                                         : theme::RadiusKind::ThemeDefault;
}

}  // namespace

ItemLook select_item_look(const SelectItem& item) {
  ItemLook look;
  look.high_contrast = item.appearance[0] != 0;
  look.size = menu::list_size(item.appearance[1]);
  look.radius = radius_byte(item.appearance[2]);
  // Solid must be exactly 1 here, while a menu row is solid at 0; the two encodings cannot share
  // one decoder.
  look.solid = item.appearance[3] == 1;
  look.role = menu::role_byte(item.appearance[4]);
  look.color = menu::color_byte(item.color);
  look.disabled = item.disabled;
  return look;
}

ItemLook select_item_look(SelectItem item, const SelectListState& list) {
  item.appearance[0] = list.appearance[0];
  item.appearance[1] = list.appearance[1];
  // The list's third byte is the variant, which sits at index 3 in a row. Index 2 is the row's
  // radius and index 4 its role, and both stay the row's own, so a plain copy by index would
  // overwrite the radius.
  item.appearance[3] = list.appearance[2];
  if (item.color == 26) item.color = list.color;
  return select_item_look(item);
}

void radicle_select_content_styles(SelectListState& list, std::uint8_t size_byte, const theme::Theme& t) {
  const std::size_t size = menu::list_size(size_byte);
  ks::replace_modifiers(list.content_style, ks::refining_in_place([&](StyleRefinement& r) { menu::fill_list_panel(r, size, t); }));
  ks::replace_modifiers(list.items_container_style,
               ks::refining_in_place([&](StyleRefinement& r) { menu::fill_list_container(r, size, t); }));
  // The insets differ by side, unlike the menu's: size 0 uses space[3] on the left and space[1] on
  // the right, larger sizes space[4] and space[2].
  const float left = t.space[size == 0 ? 3 : 4];
  const float right = t.space[size == 0 ? 1 : 2];
  ks::replace_modifiers(list.separator_style,
               ks::refining_in_place([&](StyleRefinement& r) { menu::fill_list_separator(r, left, right, t); }));
  for (auto& e : list.entries) {
    // An entry need not hold an item; such entries have no row to style.
    if (!e.item) continue;
    // One look feeds all three styles, so the row, its highlight and its indicator agree on size
    // and colour.
    const ItemLook look = select_item_look(*e.item, list);
    ks::replace_modifiers(e.item->row_style, ks::refining_in_place([&](StyleRefinement& r) { fill_row(r, look, t); }));
    ks::replace_modifiers(e.item->focused_style, ks::refining_in_place([&](StyleRefinement& r) { menu::fill_item_focused(r, look, t); }));
    ks::replace_modifiers(e.item->content_style, ks::refining_in_place([&](StyleRefinement& r) { fill_indicator(r, look, t); }));
  }
}

}  // namespace radicle::components::select
