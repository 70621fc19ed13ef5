#pragma once
// Deferred: lays out its one child in place but draws it after the rest of
// the frame, above every other element, at the place where it stands.
// Draws of a lower priority come first.
//
//   parent.child(components::deferred(toasts.into_element(), 0));

#include <cstddef>
#include <optional>
#include <utility>

#include "loom/element/drawable.h"

namespace loom::components {

struct Deferred {
  struct RequestLayoutState {};
  struct PrepaintState {};

  std::optional<element::AnyElement> child;
  std::size_t priority { 0 };

  std::optional<element::ElementId> id() const { return std::nullopt; }
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<element::GlobalElementId>&,
                                                                  window::Window& window, app::App& app);
  // Hands the child to the window's deferred draws; without one it stops
  // with "deferred element should have a child".
  PrepaintState prepaint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels>,
                         RequestLayoutState&, window::Window& window, app::App& app);
  void paint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels>, RequestLayoutState&,
             PrepaintState&, window::Window&, app::App&) {}
};

inline element::AnyElement deferred(element::AnyElement child, std::size_t priority) {
  return element::make_element(Deferred {std::move(child), priority});
}

}  // namespace loom::components
