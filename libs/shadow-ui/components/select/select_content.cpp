/*
 * Dresses select and menu lists with the kit's styles by reading their appearance bytes, and wraps
 * the headless select content in an entity that does so on each render. For a select, the list's
 * bytes are copied into its rows, which are styled at once; for a menu, a function is stored on
 * the list to style the items later. The two kinds of list keep size and variant at different byte
 * positions, so the indices cannot be swapped between them.
 */
#include "shadow-ui/components/select/select_content.h"

#include "headless/components/kit_style.h"
#include "headless/style_steps.h"
#include "loom/app/app.h"
#include "loom/components/any_view_render.h"
#include "shadow-ui/components/button/button.h"
#include "shadow-ui/components/menu/menu_item.h"

namespace shadow_ui::components::select {

namespace {
namespace ks = headless::components::kit_style;
using headless::components::menu::MenuItem;
using headless::components::menu::MenuListState;
using headless::components::select::SelectItem;
using headless::components::select::SelectListState;
using loom::style::StyleRefinement;

theme::RadiusKind radius_byte(std::uint8_t b) {
  return b <= static_cast<std::uint8_t>(theme::RadiusKind::ThemeDefault) ? static_cast<theme::RadiusKind>(b)
                                                                         : theme::RadiusKind::ThemeDefault;
}

// A template because the select and menu list states are separate types that share the three style
// members written here.
template <class List>
void panel_lists(List& list, std::size_t size, theme::ColorRole role, const theme::Theme& t) {
  ks::replace_modifiers(list.content_style, ks::refining_in_place([&](StyleRefinement& r) { menu::fill_list_panel(r, size, role, t); }));
  ks::replace_modifiers(list.items_container_style,
               ks::refining_in_place([&](StyleRefinement& r) { menu::fill_list_viewport(r, size, t); }));
  ks::replace_modifiers(list.separator_style, ks::refining_in_place([&](StyleRefinement& r) { menu::fill_list_separator(r, size, t); }));
}
}  // namespace

SelectItem shadow_ui_select_item_styles(SelectItem item, const theme::Theme& t) {
  const std::size_t size = menu::list_size(item.appearance[1]);
  const theme::RadiusKind radius = radius_byte(item.appearance[2]);
  const bool solid = item.appearance[3] == 1;
  const theme::ColorRole role = menu::role_byte(item.appearance[4]);
  const bool disabled = item.disabled;
  const std::uint8_t color = item.color;
  ks::replace_modifiers(item.row_style, ks::refining_in_place([&](StyleRefinement& r) {
                 r = headless::select_item_row_style(std::move(r), static_cast<std::uint8_t>(size), t.space);
                 // Size 2 asks for radius step 5; the radius kind comes from the row's own byte.
                 ks::set_corner_radii(r, button::shadow_ui_radius(t, radius, 3 + size));
                 r.text.font_size = ks::px_absolute(t.font_sizes[size]);
                 r.text.line_height = ks::px_definite(t.line_heights[size]);
               }));
  // Appended after the row fill; replacing row_style afterwards would drop it.
  item.row_style->push_back(menu::item_text_color(disabled, color, role, t));
  ks::replace_modifiers(item.focused_style,
               ks::refining_in_place([&](StyleRefinement& r) { menu::fill_item_highlight(r, solid, role, t); }));
  ks::replace_modifiers(item.content_style, ks::refining_in_place([&](StyleRefinement& r) {
                 r = headless::select_item_indicator_style(std::move(r), static_cast<std::uint8_t>(size), t.space);
               }));
  return item;
}

void shadow_ui_select_content_styles(SelectListState& list, const theme::Theme& t) {
  const std::size_t size = menu::list_size(list.appearance[1]);
  panel_lists(list, size, menu::role_byte(list.appearance[3]), t);
  for (auto& e : list.entries) {
    if (!e.item) continue;
    // The bytes the list hands to its rows when it renders them.
    SelectItem item = std::move(*e.item);
    // The list's byte 2, the variant, lands in the row's byte 3, where 1 means solid. Row bytes 2
    // and 4, radius and role, are left as the row has them.
    item.appearance[0] = list.appearance[0];
    item.appearance[1] = list.appearance[1];
    item.appearance[3] = list.appearance[2];
    // The row keeps its own colour byte: "the list's" (26) follows the list
    // on every render instead of freezing at the first one.
    const std::uint8_t own_color = item.color;
    // For example, a row holding 26 in a list of colour 5 is styled as 5 and then stored as 26
    // again.
    if (item.color == 26) item.color = list.color;
    e.item = shadow_ui_select_item_styles(std::move(item), t);
    e.item->color = own_color;
  }
}

void shadow_ui_menu_content_styles(MenuListState& list, const theme::Theme& t) {
  const std::size_t size = menu::list_size(list.appearance[2]);
  panel_lists(list, size, menu::role_byte(list.appearance[3]), t);
  // The function captures the Theme by value, since it is kept on the list and may run after t is
  // gone. The size is fixed here, while variant and fallback colour are read from the list passed
  // in at each call.
  list.style_item = std::make_shared<const std::function<void(MenuItem&, const MenuListState&)>>(
      [t, size](MenuItem& item, const MenuListState& l) {
        // Menus mark solid with 0, where select rows mark it with 1.
        const bool solid = l.appearance[0] == 0;
        const theme::ColorRole role = menu::role_byte(item.appearance[3]);
        const std::uint8_t color = item.color == 26 ? l.color : item.color;
        ks::replace_modifiers(item.row_style, ks::refining_in_place([&](StyleRefinement& r) { menu::fill_menu_item_row(r, size, t); }));
        item.row_style->push_back(menu::item_text_color(item.disabled, color, role, t));
        ks::replace_modifiers(item.focused_style,
                              ks::refining_in_place([&](StyleRefinement& r) { menu::fill_item_highlight(r, solid, role, t); }));
      });
}

loom::entity::Entity<SelectContent> SelectContent::new_entity(loom::app::App& app) {
  auto list = headless::components::select::select_content::new_list_state();
  auto popover = headless::components::popover::new_popover_content(app);
  // inner is built from the list and the popover, so those come first, and they are moved into the
  // new entity only after inner has received them.
  auto inner = headless::components::select::SelectContent::new_entity(list, popover, app);
  return app.new_entity<SelectContent>([&](loom::app::Context<SelectContent>&) {
    return SelectContent {std::move(list), std::move(popover), std::move(inner)};
  });
}

loom::element::AnyElement SelectContent::render(loom::window::Window&, loom::app::App& app) {
  const theme::Theme& t = app.global<theme::Theme>();
  // The rows are styled again on each render, so a change to the Theme or to the list's bytes
  // shows the next time.
  inner.update(app, [&](headless::components::select::SelectContent& c, auto&) {
    shadow_ui_select_content_styles(*c.list->borrow_mut(), t);
  });
  return loom::components::AnyView::from(inner).into_element();
}

// Any value but 1 gives soft rows once it is copied to their byte 3.
void soft_rows(SelectListState& list) { list.appearance[2] = 2; }
// Changes the panel border only; a row's highlight follows its own role byte.
void primary_panel(SelectListState& list) { list.appearance[3] = static_cast<std::uint8_t>(theme::ColorRole::Primary); }
void push_item(SelectListState& list, SelectItem item) {
  // The id is the count before the push, so it equals the entry's index: the first gets 0. Entries
  // without an item count too.
  item.element_id = loom::element::ElementId::integer(list.entries.size());
  list.entries.push_back(headless::components::select::SelectEntry::of_item(std::move(item)));
}

}  // namespace shadow_ui::components::select
