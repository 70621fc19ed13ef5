/*
 * The element carries nothing from phase to phase: it requests a childless layout node and leaves
 * prepaint and paint without effect, so it fits wherever an AnyElement is required but nothing
 * should show.
 */
#pragma once
// Empty: an element that takes no space (display none) and paints nothing.

#include <optional>
#include <utility>

#include "loom/element/drawable.h"

namespace loom::components {

struct Empty {
  struct RequestLayoutState {};
  struct PrepaintState {};

  // Without an id the element has no key of its own for keeping window state between frames.
  std::optional<element::ElementId> id() const { return std::nullopt; }
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<element::GlobalElementId>&,
                                                                  window::Window& window, app::App& app);
  PrepaintState prepaint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels>,
                         RequestLayoutState&, window::Window&, app::App&) {
    return {};
  }
  void paint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels>, RequestLayoutState&,
             PrepaintState&, window::Window&, app::App&) {}
};

inline element::AnyElement empty() { return element::make_element(Empty {}); }

}  // namespace loom::components
