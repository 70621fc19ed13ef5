#pragma once
// PopoverRoot<T>: the element a caller places where a popover's trigger
// goes. It lays out only the trigger; a press on the trigger builds the
// content T, opens it as an overlay of the window's root view keyed by the
// root's element id path, and moves the focus into it. When the content
// reports DismissCompleted the focus goes back to where it was and the
// overlay entry goes. The PopoverRootRenderer entity (one per root id,
// kept in element state under "renderer") owns the shared placement
// record, into which every prepaint writes the trigger's bounds.
//
//   PopoverRoot<SelectContent> root(ElementId::name("model-select"));
//   root.anchor = PopoverAnchor {.popover_anchor_type = PopoverAnchorType::Component};
//   root.trigger = div_trigger<SelectContent>(std::move(button_div));
//   root.content_builder = make_content_builder<SelectContent>([](Window&, App& app) { ... });

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "headless/components/button/button.h"
#include "headless/components/element_state_entity.h"
#include "headless/components/popover/popover_content.h"
#include "loom/components/any_view_render.h"
#include "loom/components/div.h"
#include "xlog/xlog.h"
#include "xstd/unique_function.h"

namespace headless::components::popover {

struct PopoverRootRenderer {
  loom::element::GlobalElementId root_element_id_path;
  std::optional<PlacementRecord> placement;
  std::optional<PopoverAnchor> anchor_settings;

  // The placement record, made from the anchor settings (or the defaults)
  // the first time; later settings do not reach it.
  PlacementRecord placement_rc();
};

template <class T>
using ContentBuilder = std::shared_ptr<
    const std::function<std::optional<loom::entity::Entity<T>>(loom::window::Window&, loom::app::App&)>>;

template <class T, class F>
ContentBuilder<T> make_content_builder(F&& f) {
  return std::make_shared<const std::function<std::optional<loom::entity::Entity<T>>(loom::window::Window&, loom::app::App&)>>(
      std::forward<F>(f));
}

// Builds the trigger's element with the root's press listener on its own hitbox.
template <class T>
using PopoverTrigger =
    xstd::UniqueFunction<loom::element::AnyElement(loom::entity::Entity<PopoverRootRenderer>, ContentBuilder<T>)>;

namespace detail {
inline constexpr const char* kRootLikeTarget = "headless::components::popover::popover_root::popover_root_like";

// Steps after the content exists: the previous focus, the dismiss
// subscription, the overlay entry, the deferred focus move, the redraw.
void open_content(loom::components::AnyView view, const PopoverContentStateRc& state,
                  const loom::element::GlobalElementId& root_path, loom::window::Window& window, loom::app::App& app);
}  // namespace detail

// The opening on a press or a keyboard click: `right_at` is where a right
// button was pressed (a right-click menu opens only so, at that point).
template <PopoverContent T>
void popover_open(const loom::entity::Entity<PopoverRootRenderer>& renderer, const ContentBuilder<T>& builder,
                  std::optional<loom::geometry::Point<loom::geometry::Pixels>> right_at, loom::window::Window& window,
                  loom::app::App& app) {
  XLOG_DEBUG(detail::kRootLikeTarget, "is_button_right={}", right_at.has_value());
  auto [record, path] = renderer.update(app, [](PopoverRootRenderer& r, auto&) {
    return std::pair(r.placement_rc(), r.root_element_id_path);
  });
  if (record->get().popover_anchor_type == PopoverAnchorType::Position && !right_at) return;
  if (!builder || !*builder) return;
  std::optional<loom::entity::Entity<T>> content = (*builder)(window, app);
  if (!content) return;
  if (right_at) record->borrow_mut()->position_point = *right_at;
  PopoverContentStateRc state = content->update(app, [&](T& c, auto&) {
    PopoverContentStateRc s = c.popover_content_state();
    s->borrow_mut()->placement = record;
    return s;
  });
  detail::open_content(loom::components::AnyView::from(*content), state, path, window, app);
}

// The press listener that opens the content (popover_root_like's open).
template <PopoverContent T>
loom::components::MouseHandler<loom::window::MouseDownEvent> popover_open_listener(
    loom::entity::Entity<PopoverRootRenderer> renderer, ContentBuilder<T> builder) {
  return [renderer = std::move(renderer), builder = std::move(builder)](
             const loom::window::MouseDownEvent& event, loom::window::DispatchPhase phase,
             const loom::window::Hitbox& hitbox, loom::window::Window& window, loom::app::App& app) {
    if (phase != loom::window::DispatchPhase::Bubble || !window.is_hovered(hitbox.id)) return;
    std::optional<loom::geometry::Point<loom::geometry::Pixels>> right_at;
    if (event.button == loom::window::MouseButton::Right) right_at = event.position;
    popover_open<T>(renderer, builder, right_at, window, app);
  };
}

// NOTE: a focused trigger opens on enter or space too, so that every
// popover is reached from the keyboard alone.
template <PopoverContent T>
loom::components::ClickHandler popover_keyboard_open_listener(loom::entity::Entity<PopoverRootRenderer> renderer,
                                                              ContentBuilder<T> builder) {
  return [renderer = std::move(renderer), builder = std::move(builder)](const loom::components::ClickEvent& event,
                                                                        loom::window::Window& window, loom::app::App& app) {
    if (!event.is_keyboard()) return;
    popover_open<T>(renderer, builder, std::nullopt, window, app);
  };
}

// A trigger made of a div: the listener joins its mouse-down listeners.
template <PopoverContent T>
PopoverTrigger<T> div_trigger(loom::components::Div div) {
  return [div = std::make_shared<loom::components::Div>(std::move(div))](
             loom::entity::Entity<PopoverRootRenderer> renderer, ContentBuilder<T> builder) mutable {
    div->interactivity.click_listeners.push_back(popover_keyboard_open_listener<T>(renderer, builder));
    div->interactivity.mouse_down_listeners.push_back(popover_open_listener<T>(std::move(renderer), std::move(builder)));
    return std::move(*div).into_element();
  };
}

// Logs the trigger's bounds and stores them into the placement record.
void record_popover_trigger_bounds(const loom::entity::Entity<PopoverRootRenderer>& renderer,
                                   const loom::geometry::Bounds<loom::geometry::Pixels>& bounds, loom::app::App& app);

// A trigger made of a button: the listener joins the button's mouse-down
// listeners (a disabled button drops it with the others).
template <PopoverContent T>
PopoverTrigger<T> button_trigger(button::Button b) {
  return [b = std::make_shared<button::Button>(std::move(b))](loom::entity::Entity<PopoverRootRenderer> renderer,
                                                               ContentBuilder<T> builder) mutable {
    if (!b->base) xstd::panic("default option value must be present");
    b->base->click_listeners.push_back(popover_keyboard_open_listener<T>(renderer, builder));
    b->base->mouse_down_listeners.push_back(popover_open_listener<T>(std::move(renderer), std::move(builder)));
    return std::move(*b).into_element();
  };
}

template <PopoverContent T>
class PopoverRoot {
 public:
  struct RequestLayoutState {
    std::optional<loom::element::AnyElement> trigger;
    std::optional<loom::element::LayoutId> trigger_layout;
    loom::entity::Entity<PopoverRootRenderer> renderer;
  };
  struct PrepaintState {};

  explicit PopoverRoot(std::optional<loom::element::ElementId> id = std::nullopt) : element_id(std::move(id)) {}

  std::optional<loom::element::ElementId> element_id;
  loom::style::StyleRefinement style;
  std::optional<PopoverTrigger<T>> trigger;
  ContentBuilder<T> content_builder;
  std::optional<PopoverAnchor> anchor;
  std::optional<loom::entity::Entity<PopoverRootRenderer>> renderer;

  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }

  std::optional<loom::element::ElementId> id() const {
    return element_id ? *element_id : loom::element::ElementId::integer(0);
  }

  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& gid, loom::window::Window& window, loom::app::App& app) {
    RequestLayoutState state;
    if (renderer) {
      state.renderer = *renderer;
    } else {
      state.renderer = element_state_entity<PopoverRootRenderer>(
          *id(), window, app, [&] { return PopoverRootRenderer {*gid, std::nullopt, std::nullopt}; });
    }
    state.renderer.update(app, [&](PopoverRootRenderer& r, auto&) { r.anchor_settings = anchor; });
    std::vector<loom::element::LayoutId> children;
    if (trigger && content_builder) {
      state.trigger = (*trigger)(state.renderer, content_builder);
      state.trigger_layout = state.trigger->request_layout(window, app);
      children.push_back(*state.trigger_layout);
    }
    trigger.reset();
    loom::style::Style s;
    s.refine(style);
    return {window.request_layout(s, children, app), std::move(state)};
  }

  PrepaintState prepaint(const std::optional<loom::element::GlobalElementId>&, loom::geometry::Bounds<loom::geometry::Pixels>,
                         RequestLayoutState& state, loom::window::Window& window, loom::app::App& app) {
    if (!state.trigger) return {};
    const auto bounds = window.layout_bounds(*state.trigger_layout);
    (void)state.trigger->prepaint(window, app);
    record_popover_trigger_bounds(state.renderer, bounds, app);
    return {};
  }

  void paint(const std::optional<loom::element::GlobalElementId>&, loom::geometry::Bounds<loom::geometry::Pixels>,
             RequestLayoutState& state, PrepaintState&, loom::window::Window& window, loom::app::App& app) {
    if (state.trigger) state.trigger->paint(window, app);
  }

};

}  // namespace headless::components::popover
