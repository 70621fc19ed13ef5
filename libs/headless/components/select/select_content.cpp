#include "headless/components/select/select_content.h"

#include "headless/actions.h"
#include "headless/components/popover/debug_format.h"
#include "headless/components/popover/list_highlight.h"
#include "headless/components/popover/popover_backdrop.h"
#include "headless/components/sectioned_scroll_area/sectioned_scroll_area.h"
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
using popover::debug_index;
using popover::PopoverEvent;

void refine(loom::style::StyleRefinement& style, const StyleModifiers& list) {
  if (list) style.refine(loom::style::fold_style_modifiers(list));
}

template <class F>
void with_list(const loom::entity::WeakEntity<SelectContent>& content, App& app, F&& f) {
  auto strong = content.upgrade();
  if (!strong) return;
  strong->update(app, [&](SelectContent& c, loom::app::Context<SelectContent>& cx) { f(c, cx); });
}

AnyElement item_row(SelectItem item, std::size_t k, const loom::entity::WeakEntity<SelectContent>& self,
                    const loom::entity::WeakEntity<popover::PopoverContentRenderer>& renderer, Window& window, App& app) {
  Div row = loom::components::div().with_id(item.element_id.value_or(loom::element::ElementId::named_integer("select_item", k)));
  auto& style = *row.interactivity.base_style;
  style.refine(item.base_style);
  refine(style, item.row_style);
  if (!item.disabled) {
    if (item.focused) refine(style, item.focused_style);
    row.interactivity.click_listeners.push_back(
        [on_click = item.on_click, renderer](const loom::components::ClickEvent& e, Window& w, App& a) {
          if (on_click) (*on_click)(e, w, a);
          popover::emit_on_renderer(renderer, PopoverEvent::dismiss(), a);
        });
    row.interactivity.mouse_move_listeners.push_back(
        [self, k](const loom::window::MouseMoveEvent&, loom::window::DispatchPhase phase, const loom::window::Hitbox& hitbox,
                  Window& w, App& a) {
          if (phase != loom::window::DispatchPhase::Bubble || !w.is_hovered(hitbox.id)) return;
          with_list(self, a, [&](SelectContent& c, loom::app::Context<SelectContent>& cx) {
            XLOG_DEBUG(kLikeTarget, "focused_ix={}", k);
            auto list = c.list->borrow_mut();
            // NOTE: the pointer moves often; a row already highlighted asks for no redraw.
            if (list->focused_index == k) return;
            list->focused_index = k;
            cx.notify();
          });
        });
  }
  if (item.selected) refine(style, item.selected_style);
  Div inner = loom::components::div();
  refine(*inner.interactivity.base_style, item.content_style);
  if (item.selected) {
    const auto& elements = app.global<SelectElements>();
    if (elements.selected_item_mark) inner.children.push_back((*elements.selected_item_mark)());
  }
  row.children.push_back(std::move(inner).into_element());
  if (item.children) row.children.push_back((*item.children)(item, window, app));
  return std::move(row).into_element();
}

}  // namespace

std::vector<bool> SelectListState::selectable() const {
  std::vector<bool> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back(e.selectable());
  return out;
}

namespace select_content {
SelectListStateRc new_list_state() { return SharedCell<SelectListState>::make(); }
}  // namespace select_content

loom::entity::Entity<SelectContent> SelectContent::new_entity(SelectListStateRc list,
                                                              popover::PopoverContentStateRc popover, App& app) {
  return app.new_entity<SelectContent>([&](loom::app::Context<SelectContent>& cx) {
    return SelectContent {list, popover, popover::forward_renderer_events<SelectContent>(popover, cx), cx.weak_entity()};
  });
}

AnyElement SelectContent::render(Window& window, App& app) {
  const auto state = popover::renderer_state(popover, app);
  if (!state) return loom::components::empty();
  if (state->is(PopoverEvent::Kind::Dismiss)) {
    XLOG_DEBUG(kContentTarget, "notify dismiss completed event");
    popover::emit_on_renderer(popover, PopoverEvent::dismiss_completed(), app);
    return loom::components::empty();
  }
  auto [focus, record, renderer] = [&] {
    auto p = popover->borrow_mut();
    return std::tuple(p->focus_handle, p->placement, p->root_handle.get());
  }();

  using namespace sectioned_scroll_area;
  auto self = this->self;
  SectionedScrollArea area;
  StyleModifiers content_style, container_style, separator_style;
  SectionsCallback sections;
  loom::components::ScrollHandle scroll;
  std::optional<std::size_t> focused, selected;
  std::vector<SelectEntry> entries;
  {
    auto l = list->borrow_mut();
    content_style = l->content_style;
    container_style = l->items_container_style;
    separator_style = l->separator_style;
    sections = l->sections;
    scroll = l->scroll_handle;
    focused = l->focused_index;
    selected = l->selected_index;
    entries = l->entries;
    for (auto& e : entries) {
      if (!e.item) continue;
      e.item->appearance[0] = l->appearance[0];
      e.item->appearance[1] = l->appearance[1];
      e.item->appearance[3] = l->appearance[2];
      if (e.item->color == 26) e.item->color = l->color;
    }
  }
  area.style().max_size.height = loom::geometry::Length(loom::geometry::px(0.75f * window.viewport_size().height.value));
  std::optional<loom::style::StyleRefinement> content_refinement;
  if (content_style) content_refinement = loom::style::fold_style_modifiers(content_style);
  auto scroll_area = std::move(area)
                         .scroll_handle(scroll)
                         // NOTE: a viewport held to the area's size lets the list take its rows' height up to the maximum.
                         .fill_parent(true)
                         .occlude()
                         .refine_style(content_refinement)
                         .key_context("SelectContent")
                         .on_action<headless::select::SelectFirst>([self](const auto&, Window&, App& a) { select_content_like::select_first(self, a); })
                         .on_action<headless::select::SelectLast>([self](const auto&, Window&, App& a) { select_content_like::select_last(self, a); })
                         .on_action<headless::select::SelectNext>([self](const auto&, Window&, App& a) { select_content_like::select_next(self, a); })
                         .on_action<headless::select::SelectPrevious>([self](const auto&, Window&, App& a) { select_content_like::select_previous(self, a); })
                         .on_action<headless::select::Cancel>([self](const auto&, Window&, App& a) { select_content_like::cancel(self, a); })
                         .track_focus(focus);
  if (sections) {
    for (auto& section : (*sections)(list, window, app)) (void)std::move(scroll_area).child(std::move(section));
  }
  Div column = loom::components::div();
  refine(*column.interactivity.base_style, container_style);
  column.children.reserve(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    auto& e = entries[k];
    if (e.kind == SelectEntry::Kind::Custom && e.custom) {
      column.children.push_back((*e.custom)(list, window, app));
    } else if (e.kind == SelectEntry::Kind::Item && e.item) {
      e.item->selected = selected == k;
      e.item->focused = focused == k;
      column.children.push_back(item_row(std::move(*e.item), k, self, renderer, window, app));
    } else {
      Div separator = loom::components::div();
      refine(*separator.interactivity.base_style, separator_style);
      column.children.push_back(std::move(separator).into_element());
    }
  }
  (void)std::move(scroll_area).child(std::move(column));
  auto backdrop = popover::popover_backdrop_from_entity(renderer).into_element();
  return popover::popover_anchor(record, std::move(backdrop), std::move(scroll_area).into_element(), window);
}

namespace select_content_like {

namespace {
void move(const loom::entity::WeakEntity<SelectContent>& content, App& app, bool forward) {
  bool from_end = false;
  with_list(content, app, [&](SelectContent& c, loom::app::Context<SelectContent>& cx) {
    auto l = c.list->borrow_mut();
    XLOG_DEBUG(kLikeTarget, "focused_ix={}", debug_index(l->focused_index));
    if (!l->focused_index) {
      from_end = true;
      return;
    }
    const auto sel = l->selectable();
    const auto found = forward ? popover::next_selectable(sel, *l->focused_index)
                               : popover::previous_selectable(sel, *l->focused_index);
    XLOG_DEBUG(kLikeTarget, "next_focused_ix={}", debug_index(found));
    if (found) {
      l->focused_index = found;
      cx.notify();
    }
  });
  if (from_end) forward ? select_first(content, app) : select_last(content, app);
}
}  // namespace

void select_next(const loom::entity::WeakEntity<SelectContent>& content, App& app) { move(content, app, true); }
void select_previous(const loom::entity::WeakEntity<SelectContent>& content, App& app) { move(content, app, false); }

void select_first(const loom::entity::WeakEntity<SelectContent>& content, App& app) {
  with_list(content, app, [&](SelectContent& c, loom::app::Context<SelectContent>& cx) {
    auto l = c.list->borrow_mut();
    l->focused_index = popover::first_selectable(l->selectable());
    XLOG_DEBUG(kLikeTarget, "select_first focused_ix={}", debug_index(l->focused_index));
    cx.notify();
  });
}

void select_last(const loom::entity::WeakEntity<SelectContent>& content, App& app) {
  with_list(content, app, [&](SelectContent& c, loom::app::Context<SelectContent>& cx) {
    auto l = c.list->borrow_mut();
    if (auto found = popover::last_selectable(l->selectable())) {
      l->focused_index = found;
      cx.notify();
    }
  });
}

void cancel(const loom::entity::WeakEntity<SelectContent>& content, App& app) {
  auto strong = content.upgrade();
  if (!strong) return;
  XLOG_DEBUG(kLikeTarget, "cancel");
  auto state = strong->read(app).popover;
  popover::emit_on_renderer(state, PopoverEvent::dismiss(), app);
}

}  // namespace select_content_like

}  // namespace headless::components::select
