#pragma once
// Interactivity: the behaviour half of div-like elements: identity, focus
// and scroll tracking, the styles that apply while focused, hovered,
// pressed or dragged over, and the listeners for mouse, keyboard, click,
// drag, drop, hover and tooltip events. It lives for one frame; what
// persists is InteractiveElementState under the element's global id, in
// shared cells that the registered listeners change after the element that
// made them is gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/components/scroll_handle.h"
#include "loom/element/any_element.h"
#include "loom/element/element_id.h"
#include "loom/focus/focus_handle.h"
#include "loom/keymap/key_context.h"
#include "loom/style/style.h"
#include "loom/tooltip/active_tooltip.h"
#include "loom/window/frame.h"
#include "loom/window/hitbox.h"
#include "loom/window/input_event.h"
#include "xstd/function_ref.h"

namespace loom::components {

using element::GlobalElementId;
using window::DispatchPhase;
using window::Hitbox;
using window::Window;

struct PressedState {
  bool group_pressed { false };
  bool element_pressed { false };
};
struct HoverState {
  bool group_hovered { false };
  bool hovered { false };
};

struct InteractiveElementState {
  std::optional<focus::FocusHandle> focus_handle;
  std::shared_ptr<PressedState> pressed_state;
  std::shared_ptr<HoverState> hover_state;
  std::shared_ptr<bool> hover_listener_state;
  std::shared_ptr<std::optional<window::MouseDownEvent>> pending_mouse_down;
  std::shared_ptr<Point<Pixels>> scroll_offset;
  tooltip::TooltipCell active_tooltip;
};

// A click: the press and the release over the element, or "enter" or
// "space" released on the focused element.
struct ClickEvent {
  struct Mouse {
    window::MouseDownEvent down;
    window::MouseUpEvent up;
  };
  struct Keyboard {
    enum class Key : std::uint8_t { Enter, Space } key;
    Bounds<Pixels> bounds;
  };
  std::variant<Mouse, Keyboard> kind;
  bool is_keyboard() const { return std::holds_alternative<Keyboard>(kind); }
};

template <class E>
using MouseHandler = std::function<void(const E&, DispatchPhase, const Hitbox&, Window&, app::App&)>;
using ClickHandler = std::function<void(const ClickEvent&, Window&, app::App&)>;
using KeyDownHandler = std::function<void(const window::KeyDownEvent&, DispatchPhase, Window&, app::App&)>;
using KeyUpHandler = std::function<void(const window::KeyUpEvent&, DispatchPhase, Window&, app::App&)>;
using ModifiersChangedHandler = std::function<void(const window::ModifiersChangedEvent&, Window&, app::App&)>;
using HoverHandler = std::function<void(bool hovered, Window&, app::App&)>;
// The style an element takes while a dragged value of the entry's type is over it.
using DragOverStyle = std::function<style::StyleRefinement(const window::AnyDrag&, Window&, app::App&)>;
struct GroupDragOverStyle {
  TypeId value_type;
  xstd::SharedString group;
  style::StyleRefinement style;
};
// Receives the element's origin relative to the element offset in effect
// at each prepaint (the position within its scrolling parent's content).
struct ScrollAnchor {
  ScrollHandle handle;
  std::shared_ptr<Point<Pixels>> origin;
};
// Receives the dragged value of the entry's type.
using DropHandler = std::function<void(const window::AnyDrag&, Window&, app::App&)>;

struct DragListener {
  std::shared_ptr<const void> value;
  TypeId value_type;
  // The view drawn under the pointer, built from the value when the drag starts.
  std::function<window::ViewBuilder(Point<Pixels> cursor_offset, Window&, app::App&)> view;
};

class Interactivity {
 public:
  Interactivity();

  // ---- Identity and tracking
  std::optional<element::ElementId> element_id;
  std::optional<keymap::KeyContext> key_context;
  std::optional<xstd::SharedString> group;
  bool focusable { false };
  bool tab_stop { false };
  std::optional<std::int64_t> tab_index;
  // The children form a tab group numbered by `tab_index`.
  bool tab_group { false };
  // Tab and Shift-Tab stay among the tab stops inside (a modal's content).
  bool tab_trap { false };
  std::optional<focus::FocusHandle> tracked_focus_handle;
  std::optional<ScrollHandle> tracked_scroll_handle;
  std::optional<window::WindowControlArea> window_control_area;
  window::HitboxBlocking hitbox_blocking { window::HitboxBlocking::PassThrough };
  std::optional<float> drag_threshold;
  std::optional<std::string> bounds_name;
  // Paint appends the bounds to the next frame's list under this name.
  std::optional<std::string> bounds_list_name;
  std::optional<ScrollAnchor> scroll_anchor;

  // ---- Styles
  std::unique_ptr<style::StyleRefinement> base_style;
  std::unique_ptr<style::StyleRefinement> focus_style;
  std::unique_ptr<style::StyleRefinement> in_focus_style;
  // While focused and the keyboard was used more recently than the mouse.
  std::unique_ptr<style::StyleRefinement> focus_visible_style;
  std::unique_ptr<style::StyleRefinement> hover_style;
  std::unique_ptr<style::StyleRefinement> active_style;
  // (group name, refinement); on the heap, as most elements have none and
  // every element is built, moved and dropped each frame.
  std::unique_ptr<std::pair<xstd::SharedString, style::StyleRefinement>> group_hover_style;
  std::unique_ptr<std::pair<xstd::SharedString, style::StyleRefinement>> group_active_style;
  std::vector<std::pair<TypeId, DragOverStyle>> drag_over_styles;
  std::vector<GroupDragOverStyle> group_drag_over_styles;

  // ---- Listeners
  std::vector<MouseHandler<window::MouseDownEvent>> mouse_down_listeners;
  std::vector<MouseHandler<window::MouseUpEvent>> mouse_up_listeners;
  std::vector<MouseHandler<window::MouseMoveEvent>> mouse_move_listeners;
  std::vector<MouseHandler<window::ScrollWheelEvent>> scroll_wheel_listeners;
  std::vector<MouseHandler<window::PinchEvent>> pinch_listeners;
  std::vector<KeyDownHandler> key_down_listeners;
  std::vector<KeyUpHandler> key_up_listeners;
  std::vector<ModifiersChangedHandler> modifiers_changed_listeners;
  // Registered on the element's dispatch node, by action type.
  std::vector<dispatch::ActionListener> action_listeners;
  std::vector<std::pair<TypeId, DropHandler>> drop_listeners;
  std::function<bool(const window::AnyDrag&, Window&, app::App&)> can_drop;
  std::vector<ClickHandler> click_listeners;
  std::vector<ClickHandler> secondary_click_listeners;
  std::optional<DragListener> drag_listener;
  HoverHandler hover_listener;
  tooltip::TooltipBuilder tooltip;

  // ---- Per frame, filled by the phases
  std::shared_ptr<Point<Pixels>> scroll_offset;
  geometry::Size<Pixels> content_size {};
  std::optional<std::uint64_t> tooltip_id;

  // `layout(style, Window&, App&) -> LayoutId`.
  element::LayoutId request_layout(const std::optional<GlobalElementId>& id, Window& window, app::App& app,
                                   xstd::FunctionRef<element::LayoutId(const style::Style&, Window&, app::App&)> layout);
  // `children(style, scroll_offset, hitbox, Window&, App&)`; returns the hitbox.
  std::optional<Hitbox> prepaint(
      const std::optional<GlobalElementId>& id, const Bounds<Pixels>& bounds, geometry::Size<Pixels> content_size,
      Window& window, app::App& app,
      xstd::FunctionRef<void(const style::Style&, Point<Pixels>, const std::optional<Hitbox>&, Window&, app::App&)>
          children);
  void paint(const std::optional<GlobalElementId>& id, const Bounds<Pixels>& bounds, const std::optional<Hitbox>& hitbox,
             Window& window, app::App& app, xstd::FunctionRef<void(const style::Style&, Window&, app::App&)> children);

  style::Style effective_style(const std::optional<Hitbox>& hitbox, InteractiveElementState* state, Window& window,
                               app::App& app) const;
  bool needs_hitbox(const style::Style& style) const;
  // The offset the children move by, clamped to the scroll range to 1/100 px.
  Point<Pixels> clamp_scroll_offset(const Bounds<Pixels>& bounds, const style::Style& style, Window& window);

 private:
  void paint_mouse_listeners(const Hitbox& hitbox, InteractiveElementState* state, const style::Style& style,
                             Window& window, app::App& app);
  void paint_scroll_listener(const Hitbox& hitbox, const style::Style& style, Window& window);
  void paint_keyboard_listeners(const std::optional<Hitbox>& hitbox, InteractiveElementState* state, Window& window);
};

// Stacks of hitboxes by group name: while an element of a group paints,
// its hitbox is on top of the group's stack.
struct GroupHitboxes {
  static void push(const xstd::SharedString& group, window::HitboxId id, Window& window);
  static void pop(const xstd::SharedString& group, Window& window);
  static std::optional<window::HitboxId> top(const xstd::SharedString& group, const Window& window);
};

}  // namespace loom::components
