/*
 * Keeps the rows and the state of a select in a shared list and styles that list at render time
 * for the kit in use. The setters only write into the list; render reads the Theme global, lets
 * the matching kit fill in the styles and leaves the drawing to the shared popover code. Because
 * the styles are chosen anew at each render, a switch of kit needs no new entity. None of the
 * setters notifies, so a caller that changes an open select has to see to the redraw.
 */
#include "quorvel-ui/components/select/select_content.h"

#include "loom/components/any_view_render.h"
#include "quorvel-ui/components/popover/row_builders.h"
#include "quorvel-ui/components/kit.h"
#include "radicle/components/select/select_content.h"
#include "shadow-ui/components/select/select_content.h"

namespace quorvel_ui::components::select {

namespace hs = headless::components::select;

// The member pointer tells the shared helper which field of the new content is the list.
loom::entity::Entity<SelectContent> SelectContent::new_entity(loom::app::App& app) {
  return popover::new_kit_switched_content<SelectContent, hs::SelectContent>(hs::select_content::new_list_state(),
                                                                              &SelectContent::list, app);
}

void SelectContent::push_item(hs::SelectItem item) { list->borrow_mut()->entries.push_back(hs::SelectEntry::of_item(std::move(item))); }

// Selection and focus move together, so keyboard movement starts from the chosen row; none clears
// both. The index is not checked against the entries.
void SelectContent::set_selected_index(std::optional<std::size_t> index) {
  auto l = list->borrow_mut();
  l->selected_index = index;
  l->focused_index = index;
}

// Slot 1 is read back in render for the radicle styles and by the search select for its search
// field.
void SelectContent::set_size(std::uint8_t size) { list->borrow_mut()->appearance[1] = size; }

loom::element::AnyElement SelectContent::render(loom::window::Window&, loom::app::App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  return popover::render_kit_switched(*this, app, [&](hs::SelectContent& c, auto&& caller_first) {
    // The list stays mutably borrowed until this callback ends, so nothing called in it may borrow
    // the list again.
    auto l = c.list->borrow_mut();
    if (shadow_ui_kit(theme)) {
      shadow_ui::components::select::shadow_ui_select_content_styles(*l, theme);
    } else {
      radicle::components::select::radicle_select_content_styles(*l, l->appearance[1], theme);
    }
    // Has to follow the branch above, since it works on the content_style of a list the kit has
    // already styled.
    caller_first(l->content_style);
  });
}

// The value's id becomes the row's element id, apart from the label, so two rows may show the same
// label and still differ.
hs::SelectItem select_item(xstd::SharedString value_id, xstd::SharedString label,
                           std::function<void(loom::window::Window&, loom::app::App&)> on_choose) {
  hs::SelectItem item;
  item.element_id = loom::element::ElementId::name(std::move(value_id));
  item.children = popover::text_row_children<hs::SelectItem>(std::move(label));
  item.on_click = popover::row_click(std::move(on_choose));
  return item;
}

loom::style::StyleModifier min_width_12_rems_modifier() {
  return loom::style::modifier([](loom::style::StyleRefinement r) {
    // Only the least width is touched; the rest of the style passes through, and a wider list
    // stays as wide as it is.
    r.min_size.width = loom::geometry::Length(loom::geometry::FixedLength::rems(12));
    return r;
  });
}

}  // namespace quorvel_ui::components::select
