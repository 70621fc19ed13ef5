#pragma once
// Component<Derived>: the element form of a component that renders itself
// into one element each frame. Derived supplies `id()` (its name id, pushed
// around every phase) and `AnyElement render(Window&, App&)`, called once
// at layout; prepaint and paint go to the rendered element.

#include <optional>
#include <utility>

#include "loom/components/delegating_element.h"
#include "loom/element/drawable.h"

namespace headless::components {

template <class Derived>
class Component : public loom::components::DelegatingElement {
 public:
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
    return layout_child(static_cast<Derived&>(*this).render(window, app), window, app);
  }

  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(static_cast<Derived&>(*this))); }
};

}  // namespace headless::components
