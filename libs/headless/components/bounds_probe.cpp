/*
 * Passes an element's bounds to a callback during prepaint and, when it has an id, keeps them in
 * the window's element state to notice a change. A change queues a detached task that reaches the
 * window again through its handle and requests a redraw. Without an id nothing is remembered and
 * no extra frame is requested.
 */
#include "headless/components/bounds_probe.h"

#include "loom/app/app.h"

namespace headless::components {

namespace {
struct LastBounds {
  loom::geometry::Bounds<loom::geometry::Pixels> bounds;
};

// Both parameters are taken by value, so the coroutine frame owns them; the update's result is
// discarded, so a failure it reports ends here.
loom::executor::Task<void> redraw(loom::app::AsyncApp cx, loom::window::AnyWindowHandle handle) {
  (void)cx.update_window(handle, [](loom::window::Window& w, loom::app::App&) { w.request_redraw(); });
  co_return;
}
}  // namespace

BoundsProbe BoundsProbe::over_parent(Callback on_prepaint, std::optional<loom::element::ElementId> id) {
  loom::style::StyleRefinement style;
  style.position = loom::style::Position::Absolute;
  style.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1.0f));
  style.size.height = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1.0f));
  BoundsProbe probe = with_style(std::move(style), std::move(on_prepaint));
  probe.m_id = std::move(id);
  return probe;
}

BoundsProbe BoundsProbe::with_style(loom::style::StyleRefinement style, Callback on_prepaint) {
  BoundsProbe probe;
  probe.m_style = std::move(style);
  probe.m_callback = std::move(on_prepaint);
  return probe;
}

std::pair<loom::element::LayoutId, BoundsProbe::RequestLayoutState> BoundsProbe::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  loom::style::Style style;
  style.refine(m_style);
  return {window.request_layout(style, {}, app), {}};
}

BoundsProbe::PrepaintState BoundsProbe::prepaint(const std::optional<loom::element::GlobalElementId>& id,
                                                 loom::geometry::Bounds<loom::geometry::Pixels> bounds,
                                                 RequestLayoutState&, loom::window::Window& window,
                                                 loom::app::App& app) {
  // Called before the comparison and whether or not the bounds changed.
  if (m_callback) m_callback(bounds, window, app);
  if (id) {
    bool changed = window.with_element_state<LastBounds>(*id, [&](std::optional<LastBounds> last, loom::window::Window&) {
      // No stored bounds counts as a change, so the first prepaint with an id requests another
      // frame. Equal bounds end the cycle; without this test every frame would ask for the next.
      bool differs = !last || !(last->bounds == bounds);
      return std::pair(differs, LastBounds {bounds});
    });
    if (changed) redraw_after_frame(window, app);
  }
  return {};
}

void redraw_after_frame(loom::window::Window& window, loom::app::App& app) {
  auto handle = window.handle();
  // The lambda captures the handle rather than the window reference, because the detached task can
  // run after this call has returned.
  app.spawn([handle](loom::app::AsyncApp cx) { return redraw(std::move(cx), handle); }).detach();
}

}  // namespace headless::components
