/*
 * Draws a popover menu from a shared list state and maps the select and cancel actions onto the
 * popover's list helpers. A render first checks the popover's renderer: with no state it draws
 * nothing, and on a dismiss it reports completion and draws nothing. Otherwise it copies styles
 * and callbacks out of the list in a short borrow, then builds rows, all at once or on demand for
 * a long list of items. Each row borrows the list again for itself, and callbacks that are handed
 * the list cell run after that borrow has ended.
 */
#include "headless/components/menu/menu_content.h"

#include <algorithm>

#include "headless/actions.h"
#include "headless/components/popover/list_content.h"
#include "headless/components/popover/list_panel.h"
#include "headless/components/uniform_list/uniform_list.h"
#include "loom/components/empty.h"
#include "xlog/xlog.h"

namespace headless::components::menu {

namespace {

constexpr const char* kLikeTarget = "headless::components::menu::menu_content::menu_content_like";
constexpr const char* kContentTarget = "headless::components::menu::menu_content::menu_content";

using loom::app::App;
using loom::components::Div;
using loom::element::AnyElement;
using loom::window::Window;
using popover::PopoverEvent;

}  // namespace

std::vector<bool> MenuListState::selectable() const { return popover::selectable_rows(entries); }

namespace menu_content {
MenuListStateRc new_list_state() { return SharedCell<MenuListState>::make(); }
}  // namespace menu_content

// The entity keeps the event forwarding subscription for as long as it lives. Its handle to itself
// is weak, because a strong one would make it keep itself alive.
loom::entity::Entity<MenuContent> MenuContent::new_entity(MenuListStateRc list, popover::PopoverContentStateRc popover,
                                                          App& app) {
  return app.new_entity<MenuContent>([&](loom::app::Context<MenuContent>& cx) {
    return MenuContent {list, popover, popover::forward_renderer_events<MenuContent>(popover, cx), cx.weak_entity()};
  });
}

// A render override returns before anything else is applied, so it has to deal with the styles,
// the disabled flag and both click callbacks itself; they are all in the item it receives. For
// other rows the styles go on in the order base, row, highlight.
AnyElement render_menu_item(MenuItem item, Window& window, App& app) {
  if (item.render_override) return (*item.render_override)(item, window, app);
  // An empty highlight equals no index, so with nothing highlighted row 0 stays plain too.
  const bool highlighted = item.highlighted == item.index;
  std::optional<AnyElement> children;
  if (item.children) children = (*item.children)(item, window, app);
  Div row = loom::components::div().with_id(
      item.element_id.value_or(loom::element::ElementId::named_integer("menu_item", item.index)));
  auto& style = *row.interactivity.base_style;
  style.refine(item.base_style);
  popover::refine_with(style, item.row_style);
  // Set ahead of the disabled check, so a disabled row is a tab stop as well.
  row.interactivity.focusable = true;
  row.interactivity.tab_stop = true;
  row.interactivity.tab_index = 0;
  // A disabled row gets neither the highlight style nor a click listener, even if the highlight
  // points at it.
  if (!item.disabled) {
    if (highlighted) popover::refine_with(style, item.focused_style);
    // The listener holds its own copies of the shared callbacks, since the item is gone once this
    // function returns. The item's command runs first and the menu's closing callback second.
    row.interactivity.click_listeners.push_back(
        [on_click = item.on_click, internal = item.internal_click](const loom::components::ClickEvent& e, Window& w, App& a) {
          if (on_click) (*on_click)(e, w, a);
          if (internal) (*internal)(e, w, a);
        });
  }
  if (children) row.children.push_back(std::move(*children));
  return std::move(row).into_element();
}

AnyElement MenuContent::render(Window& window, App& app) {
  const auto state = popover::renderer_state(popover, app);
  if (!state) return loom::components::empty();
  if (state->is(PopoverEvent::Kind::Dismiss)) {
    XLOG_DEBUG(kContentTarget, "notify completed dismiss");
    popover::emit_on_renderer(popover, PopoverEvent::dismiss_completed(), app);
    return loom::components::empty();
  }
  // The popover is borrowed only inside this lambda. The handles are copied out, so the borrow has
  // ended before sections, rows or the panel are built.
  auto [focus, record, renderer] = [&] {
    auto p = popover->borrow_mut();
    return std::tuple(p->focus_handle, p->placement, p->root_handle.get());
  }();

  // The closures below capture this copy of the weak handle instead of the content object.
  auto self = this->self;
  StyleModifiers content_style, container_style, separator_style;
  SectionsCallback sections;
  TopSection top_section;
  loom::components::ScrollHandle scroll;
  bool virtual_rows = false;
  std::size_t entry_count = 0;
  {
    auto l = list->borrow_mut();
    content_style = l->content_style;
    container_style = l->items_container_style;
    separator_style = l->separator_style;
    sections = l->sections;
    top_section = l->top_section;
    scroll = l->scroll_handle;
    entry_count = l->entries.size();
    // One separator or custom row is enough to turn this off: 64 plain items are drawn on demand,
    // while 63 items, or 64 entries of which one is a separator, are all built in each render.
    virtual_rows = entry_count >= kVirtualRowsFrom &&
                   std::all_of(l->entries.begin(), l->entries.end(), [](const MenuEntry& e) {
                     return e.kind == MenuEntry::Kind::Item && e.item;
                   });
    if (virtual_rows && l->focused_index != l->revealed_index) {
      // The highlight moved (keys or pointer): keep it in view once, so a wheel scroll afterwards is left alone.
      if (l->focused_index) l->rows_scroll.scroll_to_item(*l->focused_index, uniform_list::ScrollStrategy::Nearest);
      // Recorded for an empty highlight too, so going from row 70 to none and back to row 70
      // scrolls to it again.
      l->revealed_index = l->focused_index;
    }
  }
  auto scroll_area = popover::list_scroll_area(
      popover::ListActionTypes<headless::menu::SelectFirst, headless::menu::SelectLast, headless::menu::SelectNext,
                               headless::menu::SelectPrevious, headless::menu::Cancel> {},
      self, scroll, content_style, "MenuContent", focus, nullptr, kLikeTarget, window);
  if (sections) {
    for (auto& section : (*sections)(list, window, app)) (void)std::move(scroll_area).child(std::move(section));
  }
  if (top_section) (void)std::move(scroll_area).header((*top_section)(window, app));
  // One shared closing callback serves every row. It captures the renderer handle, not the
  // content, and only emits the dismiss; the branch at the top of render answers when the
  // renderer's state is a dismiss.
  auto dismiss = std::make_shared<const std::function<void(const loom::components::ClickEvent&, Window&, App&)>>(
      [renderer](const loom::components::ClickEvent&, Window&, App& a) {
        popover::emit_on_renderer(renderer, PopoverEvent::dismiss(), a);
      });
  // One entry's row, from the list as it is now.
  auto render_entry = [list = list, self, dismiss, separator_style](std::size_t k, Window& w, App& a) -> AnyElement {
    MenuEntry e;
    std::optional<std::size_t> focused;
    {
      auto l = list->borrow_mut();
      // The index may come from an entry count taken earlier. If the list had 100 entries then and
      // has 80 now, row 90 comes out empty instead of reading past the end.
      if (k >= l->entries.size()) return loom::components::empty();
      // Working on a copy keeps the changes below out of the stored entry and lets the borrow end
      // before the row's own callbacks run.
      e = l->entries[k];
      focused = l->focused_index;
      if (e.item) {
        // The list sets the first three values only; the item keeps its own fourth.
        for (std::size_t i = 0; i < 3; ++i) e.item->appearance[i] = l->appearance[i];
        // 26 is the default in both structs and here means that the item chose no colour. With a
        // list colour of 9, an item at 26 becomes 9 and an item at 5 stays 5.
        if (e.item->color == 26) e.item->color = l->color;
        // Runs last, so it sees the final appearance and colour. The list is still borrowed here,
        // so a styler should read the state it is given and not borrow the cell again.
        if (l->style_item) (*l->style_item)(*e.item, *l);
      }
    }
    if (e.kind == MenuEntry::Kind::Custom && e.custom) return (*e.custom)(list, w, a);
    // Also the fallback for a custom entry without a callback and for an item entry without an
    // item.
    if (e.kind != MenuEntry::Kind::Item || !e.item) return popover::list_separator(separator_style);
    MenuItem item = std::move(*e.item);
    item.internal_click = dismiss;
    item.highlighted = focused;
    item.index = k;
    // Read before the item is moved into the row below.
    const bool enabled = !item.disabled;
    auto row = render_menu_item(std::move(item), w, a);
    // Without the wrapper a disabled row has no hover listener of its own, so the pointer does not
    // highlight it.
    if (!enabled) return row;
    // The hover listener sits on a wrapper so that a render override gets it too.
    Div hover = loom::components::div();
    hover.interactivity.mouse_move_listeners.push_back(popover::list_hover_listener(self, k, nullptr));
    hover.children.push_back(std::move(row));
    return std::move(hover).into_element();
  };
  Div column = loom::components::div();
  if (virtual_rows) {
    // The rows' container style (its height bound first) goes on the list, which scrolls itself.
    auto rows_scroll = list->borrow_mut()->rows_scroll;
    // The list takes at most 60 % of the viewport's height: 480 px in a window 800 px high.
    const float bound = 0.6f * window.viewport_size().height.value;
    auto rows = uniform_list::UniformList::create(
                    loom::element::ElementId::name("menu_rows"), entry_count,
                    [render_entry](std::size_t start, std::size_t end, Window& w, App& a) {
                      std::vector<AnyElement> out;
                      out.reserve(end - start);
                      for (std::size_t k = start; k < end; ++k) out.push_back(render_entry(k, w, a));
                      return out;
                    })
                    .track_scroll(rows_scroll)
                    .with_sizing(uniform_list::ListSizing::FromItems)
                    .style([&](loom::style::StyleRefinement& s) {
                      s.max_size.height = loom::geometry::Length(loom::geometry::px(bound));
                      popover::refine_with(s, container_style);
                      // Set after the container style, so that style can replace the height bound
                      // but cannot switch off the scrolling that drawing on demand relies on.
                      s.overflow.y = loom::style::Overflow::Scroll;
                    });
    column.children.push_back(std::move(rows).into_element());
  } else {
    popover::refine_with(*column.interactivity.base_style, container_style);
    column.children.reserve(entry_count);
    for (std::size_t k = 0; k < entry_count; ++k) column.children.push_back(render_entry(k, window, app));
  }
  return popover::list_panel(record, renderer, std::move(scroll_area), std::move(column), window);
}

namespace menu_content_like {

// The flag gives the direction: true steps forward here, false steps back in select_previous.
void select_next(const loom::entity::WeakEntity<MenuContent>& content, App& app) {
  popover::list_select_step(content, app, true, nullptr);
}
void select_previous(const loom::entity::WeakEntity<MenuContent>& content, App& app) {
  popover::list_select_step(content, app, false, nullptr);
}
void select_first(const loom::entity::WeakEntity<MenuContent>& content, App& app) {
  popover::list_select_first(content, app, nullptr);
}
void select_last(const loom::entity::WeakEntity<MenuContent>& content, App& app) { popover::list_select_last(content, app); }
void cancel(const loom::entity::WeakEntity<MenuContent>& content, App& app) {
  popover::content_cancel(content, app, kLikeTarget);
}

}  // namespace menu_content_like

}  // namespace headless::components::menu
