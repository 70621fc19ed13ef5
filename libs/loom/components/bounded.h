#pragma once
// Bounded: an invisible leaf that takes part in layout with its own style
// and tells a one-shot callback where it ended up. Text inputs, sliders and
// resizers use it to learn the bounds of their track or text area.
//
//   auto track = components::Bounded().with_on_bounds([cell](Bounds<Pixels> b, Window&, App&) { *cell = b; });
//   auto slider = components::div().with_bounded_child(std::move(track));

#include <functional>
#include <optional>
#include <source_location>
#include <utility>

#include "loom/element/drawable.h"
#include "loom/style/style.h"

namespace loom::components {

using geometry::Bounds;
using geometry::Pixels;

namespace bounded {
// The bounds seen at the last prepaint, under the element's global id.
struct BoundedElementState {
  Bounds<Pixels> bounds {};
};
}  // namespace bounded

class Bounded {
 public:
  struct RequestLayoutState {};
  struct PrepaintState {};
  using OnBounds = std::function<void(Bounds<Pixels>, window::Window&, app::App&)>;

  // Full width and height of the parent; the id is the caller's location.
  explicit Bounded(std::source_location where = std::source_location::current());

  style::StyleRefinement style;
  std::optional<element::ElementId> element_id;
  OnBounds on_bounds;

  std::optional<element::ElementId> id() const { return element_id; }
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<element::GlobalElementId>&,
                                                                  window::Window& window, app::App& app);
  // Calls the callback (once) and, when the bounds changed since the last
  // frame, redraws the current view on the next frame.
  PrepaintState prepaint(const std::optional<element::GlobalElementId>& id, Bounds<Pixels> bounds,
                         RequestLayoutState&, window::Window& window, app::App& app);
  void paint(const std::optional<element::GlobalElementId>&, Bounds<Pixels>, RequestLayoutState&, PrepaintState&,
             window::Window&, app::App&) {}

  Bounded&& with_on_bounds(OnBounds f) && {
    on_bounds = std::move(f);
    return std::move(*this);
  }
  template <class F>
  Bounded&& with_style(F&& f) && {
    f(style);
    return std::move(*this);
  }
  element::AnyElement into_element() && { return element::make_element(std::move(*this)); }
};

}  // namespace loom::components
