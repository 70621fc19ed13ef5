#pragma once
// Component<Derived>: the element form of a component that renders itself
// into one element each frame. Derived supplies `id()` (its name id, pushed
// around every phase) and `AnyElement render(Window&, App&)`, called once
// at layout; prepaint and paint go to the rendered element.

#include <optional>
#include <utility>

#include "loom/element/drawable.h"

namespace headless::components {

template <class Derived>
class Component {
 public:
  struct RequestLayoutState {
    loom::element::AnyElement inner;
  };
  struct PrepaintState {};

  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
    RequestLayoutState state {static_cast<Derived&>(*this).render(window, app)};
    auto layout_id = state.inner.request_layout(window, app);
    return {layout_id, std::move(state)};
  }
  PrepaintState prepaint(const std::optional<loom::element::GlobalElementId>&,
                         loom::geometry::Bounds<loom::geometry::Pixels>, RequestLayoutState& state,
                         loom::window::Window& window, loom::app::App& app) {
    (void)state.inner.prepaint(window, app);
    return {};
  }
  void paint(const std::optional<loom::element::GlobalElementId>&, loom::geometry::Bounds<loom::geometry::Pixels>,
             RequestLayoutState& state, PrepaintState&, loom::window::Window& window, loom::app::App& app) {
    state.inner.paint(window, app);
  }

  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(static_cast<Derived&>(*this))); }
};

}  // namespace headless::components
