#pragma once
// BoundsProbe: a childless element that hands its laid-out bounds to a
// callback at every prepaint; by default placed absolutely over its
// parent (100 % by 100 %), so its bounds are the parent's. With an id it
// keeps the last bounds and asks for one more frame when they change, so
// that what the callback computed shows.
//
// NOTE: the stand-in, inside this library, for the framework's bounded and
// canvas elements.

#include <functional>
#include <optional>

#include "loom/element/drawable.h"
#include "loom/style/style.h"

namespace headless::components {

class BoundsProbe {
 public:
  using Callback = std::function<void(const loom::geometry::Bounds<loom::geometry::Pixels>&, loom::window::Window&,
                                      loom::app::App&)>;
  struct RequestLayoutState {};
  struct PrepaintState {};

  // Absolutely placed at 100 % of the parent.
  static BoundsProbe over_parent(Callback on_prepaint, std::optional<loom::element::ElementId> id = std::nullopt);
  // The default style refined by `style`.
  static BoundsProbe with_style(loom::style::StyleRefinement style, Callback on_prepaint);

  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }

  std::optional<loom::element::ElementId> id() const { return m_id; }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);
  PrepaintState prepaint(const std::optional<loom::element::GlobalElementId>& id,
                         loom::geometry::Bounds<loom::geometry::Pixels> bounds, RequestLayoutState& state,
                         loom::window::Window& window, loom::app::App& app);
  void paint(const std::optional<loom::element::GlobalElementId>&, loom::geometry::Bounds<loom::geometry::Pixels>,
             RequestLayoutState&, PrepaintState&, loom::window::Window&, loom::app::App&) {}

 private:
  loom::style::StyleRefinement m_style;
  Callback m_callback;
  std::optional<loom::element::ElementId> m_id;
};

// Redraws the window once the current frame is done (a redraw asked for
// while drawing would be lost).
void redraw_after_frame(loom::window::Window& window, loom::app::App& app);

}  // namespace headless::components
