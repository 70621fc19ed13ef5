/*
 * Turns an element's styles and handlers into the three phases of a frame. Layout links focus and
 * scroll state and computes the style; prepaint inserts the hitbox and clamps scrolling; paint
 * draws the box and registers the frame's listeners. State kept under the element's id holds
 * shared cells that the listeners capture, so what an event changes there is seen by
 * effective_style when the next frame is built. Painting moves handlers out of the object, so it
 * must be built anew for each frame.
 */
#include "loom/components/interactivity.h"

#include <cmath>

#include "loom/app/app.h"
#include "loom/components/box_paint.h"
#include "loom/window/window.h"
#include "xlog/xlog.h"
#include "xstd/total_order.h"

namespace loom::components {

namespace {
constexpr const char* kInteractivityTarget = "loom::components::interactive::interactivity";
using window::MouseButton;
using window::MouseDownEvent;
using window::MouseMoveEvent;
using window::MouseUpEvent;
using window::ScrollWheelEvent;

std::string id_text(const std::optional<GlobalElementId>& id) { return id ? id->debug() : "None"; }

// Notifies the view being rendered at paint, or redraws the window when
// the element belongs to no view.
std::function<void(Window&, app::App&)> notifier(Window& window) {
  // The view is read now because the returned function runs later, from event listeners, when this
  // element is no longer being painted.
  auto view = window.current_view_if_any();
  return [view](Window& w, app::App& app) {
    if (view) {
      app.notify(*view);
    } else {
      w.request_redraw();
    }
  };
}

template <class E>
void register_plain(std::vector<MouseHandler<E>>& list, const Hitbox& hitbox, Window& window) {
  // Each listener moves into its own window callback with a copy of the hitbox. It receives both
  // phases and has to do its own phase and hover checks.
  for (auto& listener : list) {
    window.on_mouse<E>([listener = std::move(listener), hitbox](const E& e, DispatchPhase phase, Window& w,
                                                              app::App& a) { listener(e, phase, hitbox, w, a); });
  }
  // The entries have been moved from, so clearing the list keeps empty handlers from being
  // registered again.
  list.clear();
}

bool scrolls(const style::StyleRefinement& r) {
  return r.overflow.x == style::Overflow::Scroll || r.overflow.y == style::Overflow::Scroll;
}
}  // namespace

// Allocated up front because builders and effective_style dereference it without a null check.
Interactivity::Interactivity() : base_style(std::make_unique<style::StyleRefinement>()) {}

// ---- Styles

style::Style Interactivity::effective_style(const std::optional<Hitbox>& hitbox, InteractiveElementState* state,
                                            Window& window, app::App& app) const {
  // Refinements are applied in rising priority: base, focus, hover or drag-over, then pressed. A
  // later one overrides the fields it sets, so reordering these steps changes which look wins.
  style::Style style;
  style.refine(*base_style);
  if (tracked_focus_handle) {
    const auto focused = window.focused();
    const auto mine = tracked_focus_handle->id();
    // The in-focus style also applies when a descendant holds the focus, whereas the two styles
    // below need the focus on this very handle.
    if (in_focus_style && focused &&
        (*focused == mine || window.rendered_dispatch_tree().is_focus_ancestor(mine, *focused))) {
      style.refine(*in_focus_style);
    }
    if (focus_style && focused == mine) style.refine(*focus_style);
    if (focus_visible_style && focused == mine && window.focus_visible()) style.refine(*focus_visible_style);
  }
  // During a drag the hover styles are left out and the drag-over styles take their place.
  if (!app.has_active_drag()) {
    if (group_hover_style) {
      auto top = GroupHitboxes::top(group_hover_style->first, window);
      // Groups are pushed during paint, so a hitbox is found when painting inside one. In the
      // earlier phases the flag recorded by the mouse-move listener stands in, which lets hover
      // affect layout too.
      bool on = top ? window.is_hovered(*top) : (state && state->hover_state && state->hover_state->group_hovered);
      if (on) style.refine(group_hover_style->second);
    }
    if (hover_style) {
      // Layout and prepaint pass no hitbox and rely on the flag from the last mouse move; paint
      // asks the window directly.
      if (hitbox) {
        if (window.is_hovered(hitbox->id)) style.refine(*hover_style);
      } else if (state && state->hover_state && state->hover_state->hovered) {
        style.refine(*hover_style);
      }
    }
    if (!hitbox && !state) return style;
  } else if (hitbox) {
    // The drag is taken out of the app because the callbacks below receive both the drag and a
    // mutable app. While it is out, the app reports no active drag, and each path from here must
    // reach the set_active_drag below or the drag is lost.
    auto drag = app.take_active_drag();
    // Without a can_drop check, a drag is accepted here and the type comparison below does the
    // selecting.
    bool accepted = !can_drop || can_drop(*drag, window, app);
    if (accepted) {
      for (const auto& entry : group_drag_over_styles) {
        if (entry.value_type != drag->value_type) continue;
        auto top = GroupHitboxes::top(entry.group, window);
        if (top && window.is_hovered(*top)) style.refine(entry.style);
      }
      if (window.is_hovered(hitbox->id)) {
        for (const auto& [type, build] : drag_over_styles) {
          if (type == drag->value_type) style.refine(build(*drag, window, app));
        }
      }
    }
    // Puts the drag back whether or not it was accepted, since styling must not end it.
    app.set_active_drag(std::move(*drag));
  }
  if (state) {
    if (!state->pressed_state) state->pressed_state = std::make_shared<PressedState>();
    // The group's pressed look goes first, so the element's own pressed style can override it.
    if (group_active_style && state->pressed_state->group_pressed) style.refine(group_active_style->second);
    if (active_style && state->pressed_state->element_pressed) style.refine(*active_style);
  }
  return style;
}

bool Interactivity::needs_hitbox(const style::Style& style) const {
  // A hitbox is inserted just for elements with a use for one. Without it, paint registers no
  // mouse or scroll listeners and pushes no group.
  return hitbox_blocking != window::HitboxBlocking::PassThrough || window_control_area ||
         (style.mouse_cursor && *style.mouse_cursor != style::CursorStyle::None) || group || scroll_offset ||
         tracked_focus_handle || hover_style || group_hover_style || hover_listener || !mouse_down_listeners.empty() ||
         !mouse_up_listeners.empty() || !mouse_move_listeners.empty() || !scroll_wheel_listeners.empty() || !pinch_listeners.empty() ||
         !click_listeners.empty() || drag_listener || !drop_listeners.empty() || tooltip;
}

// ---- Phases

element::LayoutId Interactivity::request_layout(
    const std::optional<GlobalElementId>& id, Window& window, app::App& app,
    xstd::FunctionRef<element::LayoutId(const style::Style&, Window&, app::App&)> layout) {
  XLOG_DEBUG(kInteractivityTarget, "unique_element_id: {}", id_text(id));
  return window.with_optional_element_state<InteractiveElementState>(
      id, [&](std::optional<std::optional<InteractiveElementState>> slot, Window& w) {
        std::optional<InteractiveElementState> state;
        // An absent slot means no id and leaves state empty; a present but empty slot gets fresh
        // state. The state is moved out here and must be returned from the lambda, or it is lost
        // to later frames.
        if (slot) state = slot->has_value() ? std::move(**slot) : InteractiveElementState {};
        // A running drag cancels any pending click and pressed look. The cells are cleared in
        // place rather than replaced, so listeners that already share them see the change.
        if (state && app.has_active_drag()) {
          if (state->pending_mouse_down) state->pending_mouse_down->reset();
          if (state->pressed_state) *state->pressed_state = {};
        }
        // An explicitly tracked handle takes precedence. Otherwise the handle is created once and
        // kept in the state, so that focus survives the element being rebuilt each frame; without
        // an id there is nowhere to keep it.
        if (focusable && !tracked_focus_handle && state) {
          if (!state->focus_handle) state->focus_handle = app.focus_handle();
          focus::FocusHandle handle = *state->focus_handle;
          handle.set_tab_stop(tab_stop);
          if (tab_index) handle.set_tab_index(*tab_index);
          tracked_focus_handle = std::move(handle);
        }
        // The offset is shared, not copied: the scroll listener writes to it and prepaint clamps
        // it in place. A tracked handle supplies its own; otherwise a scrolling element with an id
        // keeps one in its state.
        if (tracked_scroll_handle) {
          scroll_offset = tracked_scroll_handle->state().offset;
        } else if (scrolls(*base_style) && state) {
          if (!state->scroll_offset) state->scroll_offset = std::make_shared<Point<Pixels>>();
          scroll_offset = state->scroll_offset;
        }
        style::Style style = effective_style(std::nullopt, state ? &*state : nullptr, w, app);
        element::LayoutId layout_id;
        // Children are laid out inside the text style's scope, so their text is measured with the
        // same inherited settings that they are prepainted under.
        w.with_text_style(style.text_style_if_set(), [&] { layout_id = layout(style, w, app); });
        return std::pair(layout_id, std::move(state));
      });
}

std::optional<Hitbox> Interactivity::prepaint(
    const std::optional<GlobalElementId>& id, const Bounds<Pixels>& bounds, geometry::Size<Pixels> size, Window& window,
    app::App& app,
    xstd::FunctionRef<void(const style::Style&, Point<Pixels>, const std::optional<Hitbox>&, Window&, app::App&)>
        children) {
  XLOG_DEBUG(kInteractivityTarget, "prepaint, unique_element_id={}", id_text(id));
  // Stored for clamp_scroll_offset, which derives the scroll range from it further down in this
  // call.
  content_size = size;
  if (tracked_focus_handle) window.register_focus_id(tracked_focus_handle->id());
  return window.with_optional_element_state<InteractiveElementState>(
      id, [&](std::optional<std::optional<InteractiveElementState>> slot, Window& w) {
        std::optional<InteractiveElementState> state;
        if (slot) state = slot->has_value() ? std::move(**slot) : InteractiveElementState {};
        style::Style style = effective_style(std::nullopt, state ? &*state : nullptr, w, app);
        if (state) {
          // Created in prepaint so that the mouse-move listeners registered in paint have a cell
          // to write to.
          if ((hover_style || group_hover_style) && !state->hover_state) state->hover_state = std::make_shared<HoverState>();
          // A tooltip kept from an earlier frame is dropped if the element no longer has a
          // builder. Otherwise it is requested again for this frame, and its id is saved for the
          // listeners that paint registers.
          if (state->active_tooltip) {
            if (!tooltip) {
              state->active_tooltip.reset();
            } else {
              tooltip_id = tooltip::request_tooltip(state->active_tooltip, w);
            }
          }
        }
        std::optional<Hitbox> hitbox;
        w.with_text_style(style.text_style_if_set(), [&] {
          // The mask encloses the hitbox as well as the children, and a transformation, if there
          // is one, is applied inside it.
          w.with_content_mask(overflow_content_mask(style, bounds, w.rem_base_size()), [&] {
            auto body = [&] {
              // Inserted before the children run, so hitboxes they insert come after this one in
              // the window's order.
              if (needs_hitbox(style)) hitbox = w.insert_hitbox(bounds, hitbox_blocking);
              // Clamping has to come before the children, which are given the resulting offset.
              // With display none the hitbox and the clamp still happen, and just the children are
              // skipped.
              Point<Pixels> offset = clamp_scroll_offset(bounds, style, w);
              if (style.display != style::Display::None) children(style, offset, hitbox, w, app);
            };
            auto transform = element_transform(style, bounds, w.scale_factor());
            if (transform.is_identity()) {
              body();
            } else {
              w.with_transformation(transform, body);
            }
          });
        });
        return std::pair(hitbox, std::move(state));
      });
}

Point<Pixels> Interactivity::clamp_scroll_offset(const Bounds<Pixels>& bounds, const style::Style& style,
                                                 Window& window) {
  // An empty pointer means the element doesn't scroll, so its children stay at zero offset.
  if (!scroll_offset) return {};
  bool skip_vertical = false;
  if (tracked_scroll_handle) {
    auto& handle = tracked_scroll_handle->state();
    handle.overflow = style.overflow;
    // The exchange makes the request last for one pass: vertical clamping is skipped once and
    // returns on the next prepaint.
    skip_vertical = std::exchange(handle.skip_vertical_clamp, false);
  }
  auto padding = geometry::four_sided_definite_lengths_to_pixels(
      style.padding, {geometry::FixedLength(bounds.size.width), geometry::FixedLength(bounds.size.height)},
      window.rem_base_size());
  // Rounding to hundredths of a pixel keeps float noise from making an element scrollable: an
  // excess of 0.004 becomes 0. Content smaller than the box gives a negative extent, which also
  // becomes 0.
  auto maximum = [](float extent) { return xstd::total_max(std::round(extent * 100.0f) / 100.0f, 0.0f); };
  float max_x = maximum((padding.left + padding.right + content_size.width - bounds.size.width).value);
  float max_y = maximum((padding.top + padding.bottom + content_size.height - bounds.size.height).value);
  // Offsets run from -max to 0. Content of 300 with padding of 10 + 10 in a height of 200 gives a
  // maximum of 120, so -150 becomes -120 and 5 becomes 0.
  auto clamp = [](float v, float max) { return xstd::total_max(xstd::total_min(v, 0.0f), -max); };
  // A reference into the shared point, so the clamped value is also what the next wheel event adds
  // to.
  Point<Pixels>& offset = *scroll_offset;
  offset.x = Pixels(clamp(offset.x.value, max_x));
  if (!skip_vertical) offset.y = Pixels(clamp(offset.y.value, max_y));
  if (tracked_scroll_handle) {
    auto& handle = tracked_scroll_handle->state();
    // Publishes this pass's range and bounds through the handle, for code that scrolls from
    // outside the element.
    handle.max_offset = {Pixels(max_x), Pixels(max_y)};
    handle.bounds = bounds;
  }
  return offset;
}

void Interactivity::paint(const std::optional<GlobalElementId>& id, const Bounds<Pixels>& bounds,
                          const std::optional<Hitbox>& hitbox, Window& window, app::App& app,
                          xstd::FunctionRef<void(const style::Style&, Window&, app::App&)> children) {
  XLOG_DEBUG(kInteractivityTarget, "paint, unique_element_id={}", id_text(id));
  window.with_optional_element_state<InteractiveElementState>(
      id, [&](std::optional<std::optional<InteractiveElementState>> slot, Window& w) {
        std::optional<InteractiveElementState> state;
        if (slot) state = slot->has_value() ? std::move(**slot) : InteractiveElementState {};
        InteractiveElementState* st = state ? &*state : nullptr;
        // This time the hitbox is passed, so hover and drag-over are decided by the window's
        // current hit test. It runs before this element pushes its own group, so a group of the
        // same name resolves to an enclosing element.
        style::Style style = effective_style(hitbox, st, w, app);
        // Bounds are recorded ahead of the visibility check, so a hidden element can still be
        // located by name.
        if (bounds_name) w.next_frame().named_bounds.insert_or_assign(*bounds_name, bounds);
        if (bounds_list_name) w.next_frame().bounds_lists[*bounds_list_name].push_back(bounds);
        // A hidden element keeps its layout space and state but draws nothing, registers no
        // listeners and leaves its children unpainted.
        if (style.visibility == style::Visibility::Hidden) return std::pair(std::monostate {}, std::move(state));
        // Inserted before the element's own tab group begins, which places the element itself
        // outside the group it opens.
        if (tracked_focus_handle) w.next_frame().tab_stops.insert(*tracked_focus_handle);
        w.with_element_opacity(style.opacity, [&] {
          auto body = [&] {
            paint_box(style, bounds, w, [&] {
              const bool group_tab = tab_index && tab_group;
              // Group and trap are opened around the children and closed in reverse order below.
              // The begin and end calls must stay balanced, hence the single group_tab condition
              // for both.
              if (group_tab) w.next_frame().tab_stops.begin_group(*tab_index);
              if (tab_trap) w.next_frame().tab_stops.begin_trap();
              if (hitbox) {
                if (auto* drag = app.active_drag()) {
                  // A drag's cursor is requested for the whole window, since the pointer may leave
                  // this element while dragging; the style's own cursor is bound to the hitbox.
                  if (drag->cursor_style) w.request_cursor_style_global(*drag->cursor_style);
                } else if (style.mouse_cursor && *style.mouse_cursor != style::CursorStyle::None) {
                  w.request_cursor_style(*style.mouse_cursor, *hitbox);
                }
                // Pushed before the listeners are registered and popped after the children, so the
                // element and its descendants both find this hitbox as the group's top.
                if (group) GroupHitboxes::push(*group, hitbox->id, w);
                if (window_control_area) w.insert_window_control_area(*window_control_area, *hitbox);
                paint_mouse_listeners(*hitbox, st, style, w, app);
                if (scroll_offset) paint_scroll_listener(*hitbox, style, w);
              }
              // Runs without a hitbox too, as keyboard input is routed through the dispatch tree
              // and not by pointer position.
              paint_keyboard_listeners(hitbox, st, w);
              if (style.display != style::Display::None) children(style, w, app);
              if (hitbox && group) GroupHitboxes::pop(*group, w);
              if (tab_trap) w.next_frame().tab_stops.end_trap();
              if (group_tab) w.next_frame().tab_stops.end_group();
            });
          };
          auto transform = element_transform(style, bounds, w.scale_factor());
          if (transform.is_identity()) {
            body();
          } else {
            w.with_transformation(transform, body);
          }
        });
        return std::pair(std::monostate {}, std::move(state));
      });
}

// ---- Listeners

void Interactivity::paint_mouse_listeners(const Hitbox& hitbox, InteractiveElementState* state,
                                          const style::Style& style, Window& window, app::App&) {
  auto notify = notifier(window);
  const window::HitboxId hit = hitbox.id;
  if (tracked_focus_handle) {
    window.on_mouse<MouseDownEvent>([handle = *tracked_focus_handle, hit](const MouseDownEvent&, DispatchPhase phase,
                                                                         Window& w, app::App& a) {
      // Preventing the default after taking the focus stops other tracked elements under the
      // pointer that handle the same press later from taking it in turn.
      if (phase == DispatchPhase::Bubble && w.is_hovered(hit) && !w.default_prevented()) {
        w.focus(handle, a);
        w.prevent_default();
      }
    });
  }
  register_plain(mouse_down_listeners, hitbox, window);
  register_plain(mouse_up_listeners, hitbox, window);
  register_plain(mouse_move_listeners, hitbox, window);
  register_plain(scroll_wheel_listeners, hitbox, window);
  register_plain(pinch_listeners, hitbox, window);

  if (hover_style) {
    // Without kept state there is no cell, and the listener below does nothing.
    std::shared_ptr<HoverState> cell = state ? state->hover_state : nullptr;
    window.on_mouse<MouseMoveEvent>([cell, hit, notify](const MouseMoveEvent&, DispatchPhase phase, Window& w, app::App& a) {
      if (phase != DispatchPhase::Capture || !cell) return;
      bool hovered = w.is_hovered(hit);
      // Redraws are requested on a change alone, so moving within the element costs no new frame.
      if (cell->hovered != hovered) {
        cell->hovered = hovered;
        notify(w, a);
      }
    });
  }
  if (group_hover_style) {
    // The group stack is meaningful just while painting, so the top hitbox is looked up now and
    // its id is captured for the event.
    if (auto top = GroupHitboxes::top(group_hover_style->first, window)) {
      std::shared_ptr<HoverState> cell = state ? state->hover_state : nullptr;
      window.on_mouse<MouseMoveEvent>([cell, group_hit = *top, notify](const MouseMoveEvent&, DispatchPhase phase,
                                                                       Window& w, app::App& a) {
        if (phase != DispatchPhase::Capture) return;
        bool hovered = w.is_hovered(group_hit);
        // With no cell there is no earlier value to compare, so each move over the group asks for
        // a redraw.
        if (!cell) {
          if (hovered) notify(w, a);
        } else if (cell->group_hovered != hovered) {
          cell->group_hovered = hovered;
          notify(w, a);
        }
      });
    }
  }
  if (!drop_listeners.empty()) {
    window.on_mouse<MouseUpEvent>([listeners = std::move(drop_listeners), can = can_drop, hit](
                                      const MouseUpEvent&, DispatchPhase phase, Window& w, app::App& a) {
      if (phase != DispatchPhase::Bubble || !a.has_active_drag() || !w.is_hovered(hit)) return;
      for (const auto& [type, listener] : listeners) {
        // The first listener for the drag's type receives it; entries for other types are passed
        // over.
        if (type != a.active_drag()->value_type) continue;
        // Taking the drag ends it, including when can_drop then refuses it; in that case no
        // listener runs and the event goes on.
        auto drag = a.take_active_drag();
        if (can && !can(*drag, w, a)) return;
        listener(*drag, w, a);
        w.request_redraw();
        // Keeps an enclosing drop target from handling the same release.
        w.stop_propagation();
        return;
      }
    });
    drop_listeners.clear();
  }
  // Everything below remembers something from one event or frame to the next, so clicks, drags,
  // hover listeners, tooltips and pressed looks need an element id.
  if (!state) return;

  const bool clicks = !click_listeners.empty() || !secondary_click_listeners.empty() || drag_listener;
  // Shared cells let a press survive the redraw between mouse down and mouse up, when the
  // listeners of one frame are replaced by those of the next.
  if (!state->pending_mouse_down) state->pending_mouse_down = std::make_shared<std::optional<MouseDownEvent>>();
  if (!state->pressed_state) state->pressed_state = std::make_shared<PressedState>();
  auto pending = state->pending_mouse_down;
  auto pressed = state->pressed_state;
  if (clicks) {
    // Presses of other buttons are recorded just when a secondary listener wants them; otherwise
    // the left button alone counts.
    const bool any_button = !secondary_click_listeners.empty();
    window.on_mouse<MouseDownEvent>([pending, hit, any_button](const MouseDownEvent& e, DispatchPhase phase, Window& w,
                                                              app::App&) {
      if (phase != DispatchPhase::Bubble) return;
      if ((e.button == MouseButton::Left || any_button) && w.is_hovered(hit)) {
        *pending = e;
        w.request_redraw();
      }
    });
    if (drag_listener) {
      float threshold = drag_threshold.value_or(2.0f);
      // An infinite, NaN or negative threshold becomes 0, so any real movement starts the drag.
      if (!std::isfinite(threshold) || threshold < 0) threshold = 0;
      // Held in a shared optional so that the callback can move the listener out and use it a
      // single time.
      auto drag = std::make_shared<std::optional<DragListener>>(std::move(drag_listener));
      drag_listener.reset();
      auto cursor = style.mouse_cursor;
      window.on_mouse<MouseMoveEvent>([pending, pressed, drag, hitbox, threshold, cursor](
                                          const MouseMoveEvent& e, DispatchPhase phase, Window& w, app::App& a) {
        if (phase != DispatchPhase::Bubble || !pending->has_value() || a.has_active_drag()) return;
        auto start = (*pending)->position;
        float dx = e.position.x.value - start.x.value;
        float dy = e.position.y.value - start.y.value;
        // The distance must exceed the threshold: with 2, a move of (3, 4) has length 5 and starts
        // a drag, while (0, 2) does not. The negated form also rejects a NaN distance.
        if (!(std::sqrt(dx * dx + dy * dy) > threshold) || !drag->has_value()) return;
        DragListener listener = std::move(**drag);
        drag->reset();
        // The pending press may belong to another button when secondary listeners exist, and such
        // a press starts no drag.
        if ((*pending)->button != MouseButton::Left) return;
        *pressed = {};
        // The pointer's position relative to the element's corner, given to the view builder and
        // stored with the drag so that its view can be placed relative to the pointer.
        Point<Pixels> offset = w.mouse_position() - hitbox.bounds.origin;
        window::AnyDrag started;
        started.value = listener.value;
        started.value_type = listener.value_type;
        started.view = listener.view(offset, w, a);
        started.cursor_offset = offset;
        started.cursor_style = cursor;
        a.set_active_drag(std::move(started));
        // Clearing the press keeps the release that ends the drag from also counting as a click.
        pending->reset();
        w.request_redraw();
        w.stop_propagation();
      });
    }
    // One block for the frame's click listeners, so that each listener
    // holds a single share of it and stays small enough to be kept inline.
    struct Clicks {
      std::vector<ClickHandler> primary;
      std::vector<ClickHandler> secondary;
      std::optional<MouseDownEvent> down;
      window::HitboxId hit;
    };
    auto clicks_state = std::make_shared<Clicks>(Clicks {std::move(click_listeners), std::move(secondary_click_listeners), {}, hit});
    click_listeners.clear();
    secondary_click_listeners.clear();
    // The focus is checked while painting, so keyboard clicks depend on a frame having been drawn
    // since the element gained the focus.
    if (tracked_focus_handle && window.focused() == tracked_focus_handle->id() && !clicks_state->primary.empty()) {
      window.on_key_event([clicks_state, bounds = hitbox.bounds](const window::KeyEvent& event, DispatchPhase phase,
                                                                 Window& w, app::App& a) {
        const auto* up = std::get_if<window::KeyUpEvent>(&event);
        // Fires on key release, in the bubble phase, and gives way to a listener that has
        // prevented the default.
        if (!up || phase != DispatchPhase::Bubble || w.default_prevented()) return;
        const auto& k = up->keystroke;
        // With a modifier held, enter and space are left alone and don't count as a click.
        if (k.modifiers.count() != 0) return;
        std::optional<ClickEvent::Keyboard::Key> key;
        if (k.key == "enter") key = ClickEvent::Keyboard::Key::Enter;
        if (k.key == "space") key = ClickEvent::Keyboard::Key::Space;
        if (!key) return;
        ClickEvent click {ClickEvent::Keyboard {*key, bounds}};
        for (const auto& listener : clicks_state->primary) listener(click, w, a);
      });
    }
    window.on_mouse<MouseUpEvent>([pending, clicks_state](const MouseUpEvent& e, DispatchPhase phase, Window& w,
                                                          app::App& a) {
      Clicks& c = *clicks_state;
      // A click is decided in two steps. Capture settles the press wherever the release happens,
      // keeping it in down just when the pointer is still over the element; bubble then fires.
      // Pressing a button and releasing elsewhere therefore clears the press without a click.
      if (phase == DispatchPhase::Capture) {
        if (pending->has_value()) {
          if (w.is_hovered(c.hit)) c.down = **pending;
          pending->reset();
          w.request_redraw();
        }
        return;
      }
      if (!c.down) return;
      MouseDownEvent down = *c.down;
      // Cleared before the listeners run, so one press can't fire twice.
      c.down.reset();
      ClickEvent click {ClickEvent::Mouse {down, e}};
      // The list is chosen by the button that went down, not by the one in the release event.
      const auto& list = down.button == MouseButton::Left ? c.primary : c.secondary;
      for (const auto& listener : list) listener(click, w, a);
    });
  }
  if (hover_listener) {
    // Remembers the last value reported, across frames, so the listener hears of changes and not
    // of every move.
    if (!state->hover_listener_state) state->hover_listener_state = std::make_shared<bool>(false);
    window.on_mouse<MouseMoveEvent>([cell = state->hover_listener_state, pending, listener = std::move(hover_listener),
                                     hit](const MouseMoveEvent&, DispatchPhase phase, Window& w, app::App& a) {
      if (phase != DispatchPhase::Bubble) return;
      // A pending press or a running drag counts as not hovered. A move during a press therefore
      // reports false, and one after the release reports true again if the pointer is still there.
      bool hovered = !pending->has_value() && !a.has_active_drag() && w.is_hovered(hit);
      if (*cell != hovered) {
        *cell = hovered;
        listener(hovered, w, a);
      }
    });
    hover_listener = nullptr;
  }
  if (tooltip) {
    if (!state->active_tooltip) state->active_tooltip = std::make_shared<tooltip::ActiveTooltip>();
    auto cell = state->active_tooltip;
    // Paint is the last phase: the builder moves into the listener's block.
    struct Hover {
      tooltip::TooltipBuilder builder;
      tooltip::HoverCheck hover_check;
      tooltip::HoverCheck position_check;
    };
    // The two checks differ in strictness: the first asks the hit test, so something covering the
    // element hides it, while the second just compares the pointer with the bounds. Both fail
    // while a press is pending.
    auto hover = std::make_shared<Hover>(Hover {
        std::move(tooltip),
        [pending, hit](const Window& w) { return !pending->has_value() && w.is_hovered(hit); },
        [pending, bounds = hitbox.bounds](const Window& w) {
          return !pending->has_value() && bounds.contains_point(w.mouse_position());
        },
    });
    tooltip = nullptr;
    window.on_mouse<MouseMoveEvent>([cell, hover](const MouseMoveEvent& e, DispatchPhase phase, Window& w, app::App& a) {
      tooltip::handle_hover(cell, hover->builder, hover->hover_check, hover->position_check, e, phase, w, a);
    });
    // Copied from what prepaint requested for this frame, so it is empty when no tooltip was
    // active then.
    auto id = tooltip_id;
    window.on_mouse<MouseDownEvent>([cell, id](const MouseDownEvent&, DispatchPhase, Window& w, app::App&) {
      tooltip::handle_press_or_scroll(cell, id, w);
    });
    window.on_mouse<ScrollWheelEvent>([cell, id](const ScrollWheelEvent&, DispatchPhase, Window& w, app::App&) {
      tooltip::handle_press_or_scroll(cell, id, w);
    });
  }
  window.on_mouse<MouseUpEvent>([pressed](const MouseUpEvent&, DispatchPhase phase, Window& w, app::App&) {
    // Runs in capture and without a hover check, so a release anywhere ends the pressed look.
    if (phase == DispatchPhase::Capture && (pressed->group_pressed || pressed->element_pressed)) {
      *pressed = {};
      w.request_redraw();
    }
  });
  // No hitbox has the id 0: it stands for no group, and keeps the listener
  // small enough to be held inline.
  window::HitboxId group_top {};
  // Resolved while painting, when the group stack is filled; the event callback has just the id to
  // go by.
  if (group_active_style) group_top = GroupHitboxes::top(group_active_style->first, window).value_or(window::HitboxId {});
  window.on_mouse<MouseDownEvent>([pressed, hit, group_top](const MouseDownEvent&, DispatchPhase phase, Window& w,
                                                            app::App&) {
    if (phase != DispatchPhase::Bubble || w.default_prevented()) return;
    bool group_pressed = group_top.value != 0 && w.is_hovered(group_top);
    bool element_pressed = w.is_hovered(hit);
    // A press that hits neither the group nor the element leaves the flags untouched and causes no
    // redraw.
    if (group_pressed || element_pressed) {
      *pressed = {group_pressed, element_pressed};
      w.request_redraw();
    }
  });
}

void Interactivity::paint_scroll_listener(const Hitbox& hitbox, const style::Style& style, Window& window) {
  auto notify = notifier(window);
  // The style values are copied as they stand in this frame, but the offset is shared, so
  // scrolling here moves the point that prepaint clamps and hands to the children.
  window.on_mouse<ScrollWheelEvent>([cell = scroll_offset, hit = hitbox.id, overflow = style.overflow,
                                     restrict = style.restrict_scroll_to_axis,
                                     concurrent = style.allow_concurrent_scroll, line = window.line_height(),
                                     notify](const ScrollWheelEvent& e, DispatchPhase phase, Window& w, app::App& a) {
    if (phase != DispatchPhase::Bubble) return;
    auto delta = e.delta.pixel_delta(line);
    float dx = delta.x.value;
    float dy = delta.y.value;
    const auto& hits = w.mouse_hit_test();
    // The hit test decides per axis whether this element takes the wheel, going by the horizontal
    // axis first. An event without any delta must be accepted on both axes.
    if (dx != 0) {
      if (!hits.takes_scroll_x(hit)) return;
    } else if (dy != 0) {
      if (!hits.takes_scroll_y(hit)) return;
    } else if (!hits.takes_scroll_x(hit) || !hits.takes_scroll_y(hit)) {
      return;
    }
    using style::Overflow;
    float u = 0;
    // An element that scrolls sideways alone also takes a vertical wheel: a delta of (0, -30)
    // moves it by -30 in x, unless scrolling is restricted to its axis. The vertical case below
    // mirrors this.
    if (overflow.x == Overflow::Scroll) u = dx != 0 ? dx : ((restrict || overflow.y == Overflow::Scroll) ? 0 : dy);
    float v = 0;
    if (overflow.y == Overflow::Scroll) v = dy != 0 ? dy : ((overflow.x == Overflow::Scroll || restrict) ? 0 : dx);
    if (!concurrent && u != 0 && v != 0) {
      // When diagonal scrolling is off, the larger movement wins: (3, -10) scrolls by -10
      // vertically. A tie goes to the vertical axis.
      if (std::fabs(v) < std::fabs(u)) {
        v = 0;
      } else {
        u = 0;
      }
    }
    // The sum isn't limited here; clamp_scroll_offset pulls it back into range in the next
    // prepaint, so between the two the offset can lie beyond the end.
    Point<Pixels> before = *cell;
    *cell = {before.x + Pixels(u), before.y + Pixels(v)};
    if (!(*cell == before)) notify(w, a);
  });
}

void Interactivity::paint_keyboard_listeners(const std::optional<Hitbox>&, InteractiveElementState*, Window& window) {
  if (key_context) window.set_key_context(*key_context);
  for (auto& listener : action_listeners) {
    // Actions are registered by type in the dispatch tree being built for the next frame, after
    // the key context has been set.
    window.next_dispatch_tree().on_action(listener.action_type, std::move(listener.listener));
  }
  action_listeners.clear();
  for (auto& listener : key_down_listeners) {
    window.on_key_event([listener = std::move(listener)](const window::KeyEvent& event, DispatchPhase phase, Window& w,
                                                          app::App& a) {
      // The window delivers key presses and releases through one event type, so each listener
      // filters for its own kind. The phase is passed on unchecked.
      if (const auto* down = std::get_if<window::KeyDownEvent>(&event)) listener(*down, phase, w, a);
    });
  }
  for (auto& listener : key_up_listeners) {
    window.on_key_event([listener = std::move(listener)](const window::KeyEvent& event, DispatchPhase phase, Window& w,
                                                          app::App& a) {
      if (const auto* up = std::get_if<window::KeyUpEvent>(&event)) listener(*up, phase, w, a);
    });
  }
  key_down_listeners.clear();
  key_up_listeners.clear();
  for (auto& listener : modifiers_changed_listeners) window.on_modifiers_changed(std::move(listener));
  modifiers_changed_listeners.clear();
}

// ---- Groups

void GroupHitboxes::push(const xstd::SharedString& group, window::HitboxId id, Window& window) {
  // Each name has its own stack, so nested elements may reuse a group name and the innermost one
  // is on top.
  window.group_hitboxes().groups[std::string(group.view())].push_back(id);
}

void GroupHitboxes::pop(const xstd::SharedString& group, Window& window) {
  auto& groups = window.group_hitboxes().groups;
  auto found = groups.find(std::string(group.view()));
  // Pops must match earlier pushes; an unknown name means the calls are out of balance, and that
  // stops the program.
  if (found == groups.end()) xstd::panic("popping a hitbox group that does not exist");
  if (!found->second.empty()) found->second.pop_back();
}

std::optional<window::HitboxId> GroupHitboxes::top(const xstd::SharedString& group, const Window& window) {
  const auto& groups = window.group_hitboxes().groups;
  auto found = groups.find(std::string(group.view()));
  // A popped stack stays in the map when empty, so a found entry alone doesn't prove that the
  // group is open.
  if (found == groups.end() || found->second.empty()) return std::nullopt;
  return found->second.back();
}

}  // namespace loom::components
