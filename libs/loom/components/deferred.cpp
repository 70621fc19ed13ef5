/*
 * Lays the child out in the normal pass, then moves it to the window during prepaint, which leaves
 * paint nothing to do and uses the child up.
 */
#include "loom/components/deferred.h"

namespace loom::components {

std::pair<element::LayoutId, Deferred::RequestLayoutState> Deferred::request_layout(
    const std::optional<element::GlobalElementId>&, window::Window& window, app::App& app) {
  if (!child) xstd::panic("deferred element should have a child");
  return {child->request_layout(window, app), {}};
}

Deferred::PrepaintState Deferred::prepaint(const std::optional<element::GlobalElementId>&,
                                           element::Bounds<element::Pixels>, RequestLayoutState&,
                                           window::Window& window, app::App&) {
  if (!child) xstd::panic("deferred element should have a child");
  auto taken = std::move(*child);
  // Moving from the value leaves the optional engaged; the reset is what makes a second prepaint
  // panic.
  child.reset();
  window.defer_draw(std::move(taken), window.element_offset(), priority);
  return {};
}

}  // namespace loom::components
