#pragma once
// Div: the general container element: a styled box with interactivity and
// any number of children, laid out by flexbox or grid, scrolling its
// children when its overflow is Scroll on an axis.
//
//   auto row = components::div()
//                  .with_id(ElementId::name("row"))
//                  .style([](StyleRefinement& s) { s.display = Display::Flex; })
//                  .on_click([](const ClickEvent&, Window&, App&) { ... })
//                  .child(components::empty())
//                  .into_element();

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "loom/components/bounded.h"
#include "loom/components/interactivity.h"
#include "loom/components/stateful_element.h"
#include "loom/element/drawable.h"
#include "loom/image/image_cache.h"

namespace loom::components {

class Div {
 public:
  struct RequestLayoutState {
    std::vector<element::LayoutId> child_layout_ids;
  };
  struct PrepaintState {
    std::optional<Hitbox> hitbox;
  };
  // Divs nest without limit.
  static constexpr bool kStackGuard = true;

  Interactivity interactivity;
  std::vector<element::AnyElement> children;
  std::function<void(const std::vector<Bounds<Pixels>>&, Window&, app::App&)> children_prepainted;
  // A cache the img elements below take while the children are laid out,
  // prepainted and painted, unless they carry their own.
  std::function<std::optional<image::ImageCacheHandle>(Window&, app::App&)> image_cache_provider;

  std::optional<element::ElementId> id() const { return interactivity.element_id; }
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<GlobalElementId>& id,
                                                                  Window& window, app::App& app);
  PrepaintState prepaint(const std::optional<GlobalElementId>& id, Bounds<Pixels> bounds, RequestLayoutState& state,
                         Window& window, app::App& app);
  void paint(const std::optional<GlobalElementId>& id, Bounds<Pixels> bounds, RequestLayoutState& state,
             PrepaintState& prepaint, Window& window, app::App& app);

  // ---- Builders
  Div&& with_id(element::ElementId id) && {
    interactivity.element_id = std::move(id);
    return std::move(*this);
  }
  Div&& child(element::AnyElement element) && {
    children.push_back(std::move(element));
    return std::move(*this);
  }
  Div&& with_image_cache_provider(std::function<std::optional<image::ImageCacheHandle>(Window&, app::App&)> f) && {
    image_cache_provider = std::move(f);
    return std::move(*this);
  }
  Div&& children_from(std::vector<element::AnyElement> elements) && {
    children.reserve(children.size() + elements.size());
    for (auto& e : elements) children.push_back(std::move(e));
    return std::move(*this);
  }
  // `f(StyleRefinement&)` on the base style.
  template <class F>
  Div&& style(F&& f) && {
    f(*interactivity.base_style);
    return std::move(*this);
  }
  template <class F>
  Div&& hover(F&& f) && {
    if (!interactivity.hover_style) interactivity.hover_style = std::make_unique<style::StyleRefinement>();
    f(*interactivity.hover_style);
    return std::move(*this);
  }
  template <class F>
  Div&& active(F&& f) && {
    if (!interactivity.active_style) interactivity.active_style = std::make_unique<style::StyleRefinement>();
    f(*interactivity.active_style);
    return std::move(*this);
  }
  Div&& on_click(ClickHandler f) && {
    interactivity.click_listeners.push_back(std::move(f));
    return std::move(*this);
  }
  Div&& on_secondary_click(ClickHandler f) && {
    interactivity.secondary_click_listeners.push_back(std::move(f));
    return std::move(*this);
  }
  Div&& on_mouse_down(MouseHandler<window::MouseDownEvent> f) && {
    interactivity.mouse_down_listeners.push_back(std::move(f));
    return std::move(*this);
  }
  Div&& on_mouse_up(MouseHandler<window::MouseUpEvent> f) && {
    interactivity.mouse_up_listeners.push_back(std::move(f));
    return std::move(*this);
  }
  Div&& on_mouse_move(MouseHandler<window::MouseMoveEvent> f) && {
    interactivity.mouse_move_listeners.push_back(std::move(f));
    return std::move(*this);
  }
  Div&& on_scroll_wheel(MouseHandler<window::ScrollWheelEvent> f) && {
    interactivity.scroll_wheel_listeners.push_back(std::move(f));
    return std::move(*this);
  }
  // Both phases; the handler checks the phase.
  Div&& on_pinch(MouseHandler<window::PinchEvent> f) && {
    interactivity.pinch_listeners.push_back(std::move(f));
    return std::move(*this);
  }
  Div&& on_hover(HoverHandler f) && {
    interactivity.hover_listener = std::move(f);
    return std::move(*this);
  }
  // Starts a drag of `value` once the pointer moves beyond the threshold
  // after a press; `view(cursor_offset, ...)` builds what follows the pointer.
  template <class T>
  Div&& on_drag(T value, std::function<window::ViewBuilder(Point<Pixels>, Window&, app::App&)> view) && {
    interactivity.drag_listener = DragListener {std::make_shared<const T>(std::move(value)), type_id<T>(), std::move(view)};
    return std::move(*this);
  }
  // `f(const T&, Window&, App&)` when a dragged T is released over the div.
  template <class T, class F>
  Div&& on_drop(F&& f) && {
    interactivity.drop_listeners.emplace_back(type_id<T>(), [f = std::forward<F>(f)](const window::AnyDrag& drag, Window& w,
                                                                                  app::App& a) { f(*drag.get<T>(), w, a); });
    return std::move(*this);
  }
  // `f(StyleRefinement&)` on the style taken while a dragged T is over the div.
  template <class T, class F>
  Div&& drag_over(F&& f) && {
    style::StyleRefinement r;
    f(r);
    interactivity.drag_over_styles.emplace_back(
        type_id<T>(), [r = std::move(r)](const window::AnyDrag&, Window&, app::App&) { return r; });
    return std::move(*this);
  }
  // `f(const T&, Window&, App&) -> StyleRefinement`: a style built from the dragged value.
  template <class T, class F>
  Div&& drag_over_value(F&& f) && {
    interactivity.drag_over_styles.emplace_back(
        type_id<T>(), [f = std::forward<F>(f)](const window::AnyDrag& drag, Window& w, app::App& a) {
          return f(*drag.get<T>(), w, a);
        });
    return std::move(*this);
  }
  // `f(StyleRefinement&)` on the style taken while a dragged T is over the
  // group's innermost hitbox.
  template <class T, class F>
  Div&& group_drag_over(xstd::SharedString group, F&& f) && {
    style::StyleRefinement r;
    f(r);
    interactivity.group_drag_over_styles.push_back({type_id<T>(), std::move(group), std::move(r)});
    return std::move(*this);
  }
  Div&& on_modifiers_changed(ModifiersChangedHandler f) && {
    interactivity.modifiers_changed_listeners.push_back(std::move(f));
    return std::move(*this);
  }
  // Paint appends the div's bounds to the next frame's list under `name`.
  Div&& bounds_list(std::string name) && {
    interactivity.bounds_list_name = std::move(name);
    return std::move(*this);
  }
  // `origin` receives the div's position in its scrolling parent's content
  // at each prepaint.
  Div&& anchor_scroll(const ScrollHandle& handle, std::shared_ptr<Point<Pixels>> origin) && {
    interactivity.scroll_anchor = ScrollAnchor {handle, std::move(origin)};
    return std::move(*this);
  }
  Div&& track_focus(const focus::FocusHandle& handle) && {
    focus::FocusHandle copy = handle;
    if (interactivity.tab_index) copy.set_tab_index(*interactivity.tab_index);
    copy.set_tab_stop(interactivity.tab_stop);
    interactivity.focusable = true;
    interactivity.tracked_focus_handle = std::move(copy);
    return std::move(*this);
  }
  Div&& track_scroll(const ScrollHandle& handle) && {
    interactivity.tracked_scroll_handle = handle;
    return std::move(*this);
  }
  Div&& tooltip(tooltip::TooltipBuilder builder) && {
    interactivity.tooltip = std::move(builder);
    return std::move(*this);
  }
  Div&& key_context(keymap::KeyContext context) && {
    interactivity.key_context = std::move(context);
    return std::move(*this);
  }
  Div&& group(xstd::SharedString name) && {
    interactivity.group = std::move(name);
    return std::move(*this);
  }
  // Tab and Shift-Tab stay among the tab stops inside while it is painted.
  Div&& trap_tab() && {
    interactivity.tab_trap = true;
    return std::move(*this);
  }
  Div&& block_mouse(window::HitboxBlocking blocking = window::HitboxBlocking::BlockAll) && {
    interactivity.hitbox_blocking = blocking;
    return std::move(*this);
  }
  template <class F>
  Div&& focus_visible(F&& f) && {
    if (!interactivity.focus_visible_style) {
      interactivity.focus_visible_style = std::make_unique<style::StyleRefinement>();
    }
    f(*interactivity.focus_visible_style);
    return std::move(*this);
  }
  // `f(const A&, Window&, App&)` when an action A reaches the element's
  // node on its way out (bubble); `capture_action` on its way in.
  template <class A, class F>
  Div&& on_action(F&& f) && {
    add_action_listener<A>(DispatchPhase::Bubble, std::forward<F>(f));
    return std::move(*this);
  }
  template <class A, class F>
  Div&& capture_action(F&& f) && {
    add_action_listener<A>(DispatchPhase::Capture, std::forward<F>(f));
    return std::move(*this);
  }
  // The element's id becomes Name(name); the result remembers it.
  StatefulElement<Div> with_name_id(xstd::SharedString name) && {
    auto id = element::ElementId::name(std::move(name));
    interactivity.element_id = id;
    return StatefulElement<Div>(std::move(*this), std::move(id));
  }
  // A fresh div around a given interactive part.
  static Div with_interactivity(Interactivity part) {
    Div out;
    out.interactivity = std::move(part);
    return out;
  }
  Div&& flex_col_center() && {
    auto& s = *interactivity.base_style;
    s.display = style::Display::Flex;
    s.flex_direction = style::FlexDirection::Column;
    s.align_items = style::AlignItems::Center;
    s.justify_content = style::AlignContent::Center;
    return std::move(*this);
  }
  Div&& with_bounded_child(Bounded child) && {
    children.push_back(std::move(child).into_element());
    return std::move(*this);
  }
  Div&& on_key_down(KeyDownHandler f) && {
    interactivity.key_down_listeners.push_back(std::move(f));
    return std::move(*this);
  }
  element::AnyElement into_element() && { return element::make_element(std::move(*this)); }

 private:
  std::optional<image::ImageCacheHandle> provided_image_cache(Window& window, app::App& app) const;
  template <class A, class F>
  void add_action_listener(DispatchPhase wanted, F&& f) {
    interactivity.action_listeners.push_back(
        {type_id<A>(),
         std::make_shared<xstd::UniqueFunction<void(const action::Action&, DispatchPhase, Window&, app::App&)>>(
             [wanted, f = std::forward<F>(f)](const action::Action& a, DispatchPhase phase, Window& w,
                                              app::App& app) mutable {
               if (phase == wanted) f(static_cast<const A&>(a), w, app);
             })});
  }
};

inline Div div() { return Div {}; }

}  // namespace loom::components
