/*
 * Turns an element's name into a simulated click in two steps: the lookup reads the bounds the
 * window last rendered, and the press sends mouse events to their centre. Neither step asks for a
 * frame, so the element must already be drawn before the lookup, and a caller that wants to see
 * the click's effect draws afterwards.
 */
#pragma once
// What the window benchmarks do to a test window: find a named element's
// bounds in the last frame, and click its middle.

#include <optional>
#include <string>

#include "loom-testing/test_app_context.h"
#include "loom-testing/test_window.h"

namespace window_driving {

inline std::optional<loom::geometry::Bounds<loom::geometry::Pixels>> named(loom_testing::TestAppContext& cx,
                                                                           loom::window::AnyWindowHandle handle,
                                                                           const std::string& name) {
  // Stays empty when the frame has no element of that name, so check it before dereferencing.
  std::optional<loom::geometry::Bounds<loom::geometry::Pixels>> out;
  cx.update([&](loom::app::App& app) {
    (void)app.update_window(handle, [&](loom::window::Window& w, loom::app::App&) {
      const auto& m = w.rendered_frame().named_bounds;
      if (auto it = m.find(name); it != m.end()) out = it->second;
    });
  });
  return out;
}

inline void press_middle(loom_testing::TestPlatformWindow& window, const loom::geometry::Bounds<loom::geometry::Pixels>& b) {
  // Origin plus half the size on each axis: x 100 and width 40 give 120.
  const loom::geometry::Point<loom::geometry::Pixels> at {loom::geometry::px(b.origin.x.value + b.size.width.value / 2),
                                                          loom::geometry::px(b.origin.y.value + b.size.height.value / 2)};
  // The pointer arrives with no button held, then presses and releases at the same point, so no
  // drag comes between.
  window.simulate_input(loom::window::MouseMoveEvent {at, std::nullopt, {}});
  window.simulate_input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, at, {}, 1});
  window.simulate_input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, at, {}, 1});
}

}  // namespace window_driving
