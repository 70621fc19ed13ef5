/*
 * Takes the full size of its parent by default and reports the bounds it was given to a callback
 * in prepaint. The bounds are also kept in element state under the element's id, so that each
 * frame can be compared with the one before and a change schedules another redraw.
 */
#include "loom/components/bounded.h"

#include "loom/window/window.h"
#include "xstd/panic.h"

namespace loom::components {

Bounded::Bounded(std::source_location where) : element_id(element::ElementId::code_location(where)) {
  style.size.width = geometry::Length(geometry::DefiniteLength::fraction(1.0f));
  style.size.height = geometry::Length(geometry::DefiniteLength::fraction(1.0f));
}

std::pair<element::LayoutId, Bounded::RequestLayoutState> Bounded::request_layout(
    const std::optional<element::GlobalElementId>&, window::Window& window, app::App& app) {
  style::Style s;
  s.refine(style);
  return {window.request_layout(s, {}, app), {}};
}

Bounded::PrepaintState Bounded::prepaint(const std::optional<element::GlobalElementId>& id, Bounds<Pixels> bounds,
                                         RequestLayoutState&, window::Window& window, app::App& app) {
  if (!id) xstd::panic("unique element id should be provided bounded");
  window.with_element_state<bounded::BoundedElementState>(
      *id, [&](std::optional<bounded::BoundedElementState> state, window::Window& w) {
        // With no stored state the comparison is against zero bounds, so a first frame of 100 by
        // 50 counts as a change.
        Bounds<Pixels> previous = state ? state->bounds : Bounds<Pixels> {};
        // `!=` on the floats themselves: a NaN on either side is a change.
        const bool moved = previous.origin.x.value != bounds.origin.x.value ||
                           previous.origin.y.value != bounds.origin.y.value ||
                           previous.size.width.value != bounds.size.width.value ||
                           previous.size.height.value != bounds.size.height.value;
        if (moved) w.schedule_redraw_next_frame();
        // The member is emptied before the call, so a callback runs at most once, whether or not
        // the bounds moved.
        if (on_bounds) std::exchange(on_bounds, {})(bounds, w, app);
        return std::pair(std::monostate {}, bounded::BoundedElementState {bounds});
      });
  return {};
}

}  // namespace loom::components
