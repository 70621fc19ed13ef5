/*
 * Draws the open list of a select and routes its clicks and key actions to the popover. Rendering
 * first looks at the popover's state, then copies the shared list state out under a short borrow
 * and builds the rows from that copy. Clicking an enabled row emits a dismiss; a render that finds
 * the popover in that state reports the dismissal as completed and draws nothing. The key actions
 * are thin wrappers over the popover's list helpers, which work on a weak handle to the content.
 */
#include "headless/components/select/select_content.h"

#include "headless/actions.h"
#include "headless/components/popover/list_content.h"
#include "headless/components/popover/list_panel.h"
#include "headless/components/select/select_elements.h"
#include "loom/components/empty.h"
#include "xlog/xlog.h"

namespace headless::components::select {

namespace {

constexpr const char* kLikeTarget = "headless::components::select::select_content::select_content_like";
constexpr const char* kContentTarget = "headless::components::select::select_content::select_content";

using loom::app::App;
using loom::components::Div;
using loom::element::AnyElement;
using loom::window::Window;
using popover::PopoverEvent;

// Builds one row from an item whose selected and focused flags are already set. Styles are laid on
// in the order base, row, focused, selected, so the selected style wins over the focused one where
// both set a field. A disabled row gets no listeners and no focused style, but keeps its tooltip
// and can still look selected.
AnyElement item_row(SelectItem item, std::size_t k, const loom::entity::WeakEntity<SelectContent>& self,
                    const loom::entity::WeakEntity<popover::PopoverContentRenderer>& renderer, Window& window, App& app) {
  // Without an id of its own the row is named by its position, which keeps the fallback ids
  // distinct within the list.
  Div row = loom::components::div().with_id(item.element_id.value_or(loom::element::ElementId::named_integer("select_item", k)));
  auto& style = *row.interactivity.base_style;
  style.refine(item.base_style);
  popover::refine_with(style, item.row_style);
  if (item.tooltip) row.interactivity.tooltip = item.tooltip;
  if (item.bounds_name) row.interactivity.bounds_name = item.bounds_name;
  if (!item.disabled) {
    if (item.focused) popover::refine_with(style, item.focused_style);
    row.interactivity.click_listeners.push_back(
        [on_click = item.on_click, renderer](const loom::components::ClickEvent& e, Window& w, App& a) {
          // The owner's callback runs before the dismiss is emitted; a row without a callback
          // still closes the list.
          if (on_click) (*on_click)(e, w, a);
          popover::emit_on_renderer(renderer, PopoverEvent::dismiss(), a);
        });
    row.interactivity.mouse_move_listeners.push_back(popover::list_hover_listener(self, k, kLikeTarget));
  }
  if (item.selected) popover::refine_with(style, item.selected_style);
  Div inner = loom::components::div();
  popover::refine_with(*inner.interactivity.base_style, item.content_style);
  // The mark goes inside the inner div, which is added even when it is empty, so the item's own
  // children follow it in selected and plain rows alike.
  if (item.selected) {
    const auto& elements = app.global<SelectElements>();
    if (elements.selected_item_mark) inner.children.push_back((*elements.selected_item_mark)());
  }
  row.children.push_back(std::move(inner).into_element());
  if (item.children) row.children.push_back((*item.children)(item, window, app));
  return std::move(row).into_element();
}

}  // namespace

std::vector<bool> SelectListState::selectable() const { return popover::selectable_rows(entries); }

namespace select_content {
SelectListStateRc new_list_state() { return SharedCell<SelectListState>::make(); }
}  // namespace select_content

loom::entity::Entity<SelectContent> SelectContent::new_entity(SelectListStateRc list,
                                                              popover::PopoverContentStateRc popover, App& app) {
  return app.new_entity<SelectContent>([&](loom::app::Context<SelectContent>& cx) {
    // The subscription is stored in the content, so it is held for as long as the entity keeps
    // that member. The weak handle to itself lets row listeners refer to the content without
    // owning it.
    return SelectContent {list, popover, popover::forward_renderer_events<SelectContent>(popover, cx), cx.weak_entity()};
  });
}

AnyElement SelectContent::render(Window& window, App& app) {
  const auto state = popover::renderer_state(popover, app);
  if (!state) return loom::components::empty();
  // There is no exit animation to wait for, so completion is reported in the same render that sees
  // the dismiss.
  if (state->is(PopoverEvent::Kind::Dismiss)) {
    XLOG_DEBUG(kContentTarget, "notify dismiss completed event");
    popover::emit_on_renderer(popover, PopoverEvent::dismiss_completed(), app);
    return loom::components::empty();
  }
  auto [focus, record, renderer] = [&] {
    // The borrow ends with this lambda, leaving the popover cell free for the calls below.
    auto p = popover->borrow_mut();
    return std::tuple(p->focus_handle, p->placement, p->root_handle.get());
  }();

  auto self = this->self;
  StyleModifiers content_style, container_style, separator_style;
  SectionsCallback sections;
  TopSection top_section;
  loom::components::ScrollHandle scroll;
  std::optional<std::size_t> focused, selected;
  std::vector<SelectEntry> entries;
  {
    // Everything needed is copied out because the section and custom row callbacks below receive
    // this same cell; a borrow still held then would make their borrow_mut() panic with "already
    // borrowed".
    auto l = list->borrow_mut();
    content_style = l->content_style;
    container_style = l->items_container_style;
    separator_style = l->separator_style;
    sections = l->sections;
    top_section = l->top_section;
    scroll = l->scroll_handle;
    focused = l->focused_index;
    selected = l->selected_index;
    entries = l->entries;
    for (auto& e : entries) {
      if (!e.item) continue;
      // Only the local copies change, not the shared entries. The list's slots 0, 1 and 2 land in
      // the item's slots 0, 1 and 3; the item's slots 2 and 4 keep their own values.
      e.item->appearance[0] = l->appearance[0];
      e.item->appearance[1] = l->appearance[1];
      e.item->appearance[3] = l->appearance[2];
      // 26 is the value an item starts with, so the list's color reaches only items still holding
      // it: an item set to 5 stays 5.
      if (e.item->color == 26) e.item->color = l->color;
    }
  }
  auto scroll_area = popover::list_scroll_area(
      popover::ListActionTypes<headless::select::SelectFirst, headless::select::SelectLast, headless::select::SelectNext,
                               headless::select::SelectPrevious, headless::select::Cancel> {},
      self, scroll, content_style, "SelectContent", focus, kLikeTarget, kLikeTarget, window);
  if (sections) {
    for (auto& section : (*sections)(list, window, app)) (void)std::move(scroll_area).child(std::move(section));
  }
  if (top_section) (void)std::move(scroll_area).header((*top_section)(window, app));
  Div column = loom::components::div();
  popover::refine_with(*column.interactivity.base_style, container_style);
  column.children.reserve(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    auto& e = entries[k];
    if (e.kind == SelectEntry::Kind::Custom && e.custom) {
      column.children.push_back((*e.custom)(list, window, app));
    } else if (e.kind == SelectEntry::Kind::Item && e.item) {
      // An empty optional equals no index, so no row is marked when nothing is selected or
      // focused. Indices count separators and custom rows too: with an item, a separator and an
      // item, the second item is 2.
      e.item->selected = selected == k;
      e.item->focused = focused == k;
      column.children.push_back(item_row(std::move(*e.item), k, self, renderer, window, app));
    } else {
      // Also taken by an Item or Custom entry whose payload is missing, so each entry yields one
      // child and positions stay aligned with the indices.
      column.children.push_back(popover::list_separator(separator_style));
    }
  }
  return popover::list_panel(record, renderer, std::move(scroll_area), std::move(column), window);
}

namespace select_content_like {

void select_next(const loom::entity::WeakEntity<SelectContent>& content, App& app) {
  // The flag is the direction: true steps to the next row, false to the previous one.
  popover::list_select_step(content, app, true, kLikeTarget);
}
void select_previous(const loom::entity::WeakEntity<SelectContent>& content, App& app) {
  popover::list_select_step(content, app, false, kLikeTarget);
}
void select_first(const loom::entity::WeakEntity<SelectContent>& content, App& app) {
  popover::list_select_first(content, app, kLikeTarget);
}
void select_last(const loom::entity::WeakEntity<SelectContent>& content, App& app) { popover::list_select_last(content, app); }
void cancel(const loom::entity::WeakEntity<SelectContent>& content, App& app) {
  popover::content_cancel(content, app, kLikeTarget);
}

}  // namespace select_content_like

}  // namespace headless::components::select
