#pragma once
// DelegatingElement: the base of elements that build one child element at
// request layout (a div, a view) and hand it the later phases.
//
//   struct Badge : components::DelegatingElement {
//     std::optional<ElementId> id() const { return std::nullopt; }
//     auto request_layout(const std::optional<GlobalElementId>&, Window& w, App& app) {
//       return layout_child(div().into_element(), w, app);
//     }
//   };

#include <utility>

#include "loom/element/any_element.h"
#include "loom/element/element_id.h"

namespace loom::components {

struct DelegatingElement {
  struct RequestLayoutState {
    element::AnyElement child;
  };
  struct PrepaintState {};

  static std::pair<element::LayoutId, RequestLayoutState> layout_child(element::AnyElement child,
                                                                       window::Window& window, app::App& app) {
    const element::LayoutId id = child.request_layout(window, app);
    return {id, RequestLayoutState {std::move(child)}};
  }
  PrepaintState prepaint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels>,
                         RequestLayoutState& state, window::Window& window, app::App& app) {
    (void)state.child.prepaint(window, app);
    return {};
  }
  void paint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels>,
             RequestLayoutState& state, PrepaintState&, window::Window& window, app::App& app) {
    state.child.paint(window, app);
  }
};

}  // namespace loom::components
