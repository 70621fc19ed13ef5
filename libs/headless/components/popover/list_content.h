#pragma once
// What the list contents (menus, selects) share: the highlight actions
// over their list state, Cancel, and the scroll area that carries them.
// A content C has `list` (a shared cell whose value has `focused_index`
// and `selectable()`) and `popover` (its PopoverContentStateRc).

#include <algorithm>
#include <optional>

#include "headless/components/popover/debug_format.h"
#include "headless/components/popover/list_highlight.h"
#include "headless/components/popover/popover_anchor.h"
#include "headless/components/popover/popover_content.h"
#include "headless/components/sectioned_scroll_area/sectioned_scroll_area.h"
#include "loom/style/style_modifiers.h"
#include "xlog/xlog.h"

namespace headless::components::popover {

template <class C, class F>
void with_list_content(const loom::entity::WeakEntity<C>& content, loom::app::App& app, F&& f) {
  auto strong = content.upgrade();
  if (!strong) return;
  strong->update(app, [&](C& c, loom::app::Context<C>& cx) { f(c, cx); });
}

// The first selectable row; none when there is none.
template <class C>
void list_select_first(const loom::entity::WeakEntity<C>& content, loom::app::App& app, const char* log_target) {
  with_list_content(content, app, [&](C& c, loom::app::Context<C>& cx) {
    auto l = c.list->borrow_mut();
    l->focused_index = first_selectable(l->selectable());
    if (log_target) XLOG_DEBUG(log_target, "select_first focused_ix={}", debug_index(l->focused_index));
    cx.notify();
  });
}

// The last selectable row; unchanged when there is none.
template <class C>
void list_select_last(const loom::entity::WeakEntity<C>& content, loom::app::App& app) {
  with_list_content(content, app, [&](C& c, loom::app::Context<C>& cx) {
    auto l = c.list->borrow_mut();
    if (auto found = last_selectable(l->selectable())) {
      l->focused_index = found;
      cx.notify();
    }
  });
}

// The next (or previous) selectable row, no wrap-around; from nothing, the
// first (or last). Logs the indices under `log_target` when given.
template <class C>
void list_select_step(const loom::entity::WeakEntity<C>& content, loom::app::App& app, bool forward,
                      const char* log_target) {
  bool from_end = false;
  with_list_content(content, app, [&](C& c, loom::app::Context<C>& cx) {
    auto l = c.list->borrow_mut();
    if (log_target) XLOG_DEBUG(log_target, "focused_ix={}", debug_index(l->focused_index));
    if (!l->focused_index) {
      from_end = true;
      return;
    }
    const auto sel = l->selectable();
    const auto found = forward ? next_selectable(sel, *l->focused_index) : previous_selectable(sel, *l->focused_index);
    if (log_target) XLOG_DEBUG(log_target, "next_focused_ix={}", debug_index(found));
    if (found) {
      l->focused_index = found;
      cx.notify();
    }
  });
  if (!from_end) return;
  if (forward) {
    list_select_first(content, app, log_target);
  } else {
    list_select_last(content, app);
  }
}

// Logs "cancel" and asks the content to close.
template <class C>
void content_cancel(const loom::entity::WeakEntity<C>& content, loom::app::App& app, const char* log_target) {
  auto strong = content.upgrade();
  if (!strong) return;
  XLOG_DEBUG(log_target, "cancel");
  emit_on_renderer(strong->read(app).popover, PopoverEvent::dismiss(), app);
}

// Enter on a highlighted enabled row: its click as a keyboard click, then
// the content closes, as a pointer click on it does. False when nothing
// selectable is highlighted.
template <class C>
bool list_confirm(const loom::entity::WeakEntity<C>& content, loom::window::Window& window, loom::app::App& app) {
  auto strong = content.upgrade();
  if (!strong) return false;
  const C& c = strong->read(app);
  PopoverContentStateRc popover = c.popover;
  std::optional<decltype(c.list->get().entries[0].item->on_click)> click;
  {
    auto l = c.list->borrow_mut();
    const auto k = l->focused_index;
    if (k && *k < l->entries.size() && l->entries[*k].selectable()) click = l->entries[*k].item->on_click;
  }
  if (!click) return false;
  const loom::components::ClickEvent event {
      loom::components::ClickEvent::Keyboard {loom::components::ClickEvent::Keyboard::Key::Enter, {}}};
  if (*click) (**click)(event, window, app);
  emit_on_renderer(popover, PopoverEvent::dismiss(), app);
  return true;
}

// Plain enter, no modifier held.
inline bool is_plain_enter(const loom::keyboard::Keystroke& keystroke) {
  return keystroke.key == "enter" && !keystroke.modifiers.any();
}

// The hover listener of an enabled row: the highlight follows the pointer.
template <class C>
loom::components::MouseHandler<loom::window::MouseMoveEvent> list_hover_listener(loom::entity::WeakEntity<C> self,
                                                                                  std::size_t k, const char* log_target) {
  return [self = std::move(self), k, log_target](const loom::window::MouseMoveEvent&, loom::window::DispatchPhase phase,
                                                 const loom::window::Hitbox& hitbox, loom::window::Window& w,
                                                 loom::app::App& a) {
    if (phase != loom::window::DispatchPhase::Bubble || !w.is_hovered(hitbox.id)) return;
    with_list_content(self, a, [&](C& c, loom::app::Context<C>& cx) {
      if (log_target) XLOG_DEBUG(log_target, "focused_ix={}", k);
      auto list = c.list->borrow_mut();
      // NOTE: the pointer moves often; a row already highlighted asks for no redraw.
      if (list->focused_index == k) return;
      list->focused_index = k;
      cx.notify();
    });
  };
}

// The actions of a list content, by type.
template <class First, class Last, class Next, class Previous, class Cancel>
struct ListActionTypes {};

// The list's scroll area: at most 0.75 of the viewport high and the
// viewport's width less the popover's margins wide, occluding,
// the content style, the key context, the five handlers in the order
// first, last, next, previous, cancel, and the content's focus handle.
// Moves log under `log_target` when given; Cancel under `cancel_target`.
template <class C, class First, class Last, class Next, class Previous, class Cancel>
sectioned_scroll_area::SectionedScrollArea list_scroll_area(ListActionTypes<First, Last, Next, Previous, Cancel>,
                                                            loom::entity::WeakEntity<C> self,
                                                            const loom::components::ScrollHandle& scroll,
                                                            const loom::style::StyleModifiers& content_style,
                                                            std::string_view key_context,
                                                            const loom::focus::FocusHandle& focus, const char* log_target,
                                                            const char* cancel_target, loom::window::Window& window) {
  using loom::app::App;
  using loom::window::Window;
  sectioned_scroll_area::SectionedScrollArea area;
  area.style().max_size.height = loom::geometry::Length(loom::geometry::px(0.75f * window.viewport_size().height.value));
  area.style().max_size.width =
      loom::geometry::Length(loom::geometry::px(std::max(0.0f, window.viewport_size().width.value - 2 * kPopoverWindowMargin)));
  std::optional<loom::style::StyleRefinement> refinement;
  if (content_style) refinement = loom::style::fold_style_modifiers(content_style);
  return std::move(area)
      .scroll_handle(scroll)
      // NOTE: a viewport held to the area's size lets the list take its rows' height up to the maximum.
      .fill_parent(true)
      .occlude()
      .refine_style(refinement)
      .key_context(key_context)
      .template on_action<First>([self, log_target](const auto&, Window&, App& a) { list_select_first(self, a, log_target); })
      .template on_action<Last>([self](const auto&, Window&, App& a) { list_select_last(self, a); })
      .template on_action<Next>([self, log_target](const auto&, Window&, App& a) { list_select_step(self, a, true, log_target); })
      .template on_action<Previous>(
          [self, log_target](const auto&, Window&, App& a) { list_select_step(self, a, false, log_target); })
      .template on_action<Cancel>([self, cancel_target](const auto&, Window&, App& a) { content_cancel(self, a, cancel_target); })
      // NOTE: no binding names enter in these key contexts; the rows act on
      // it here so that a list works from the keyboard alone. On the key's
      // release, as a keyboard click is: the trigger the focus goes back to
      // does not hear the same key again.
      .on_key_up([self](const loom::window::KeyUpEvent& e, loom::window::DispatchPhase phase, Window& w, App& a) {
        if (phase != loom::window::DispatchPhase::Bubble || !is_plain_enter(e.keystroke)) return;
        if (list_confirm(self, w, a)) w.stop_propagation();
      })
      .track_focus(focus);
}

}  // namespace headless::components::popover
