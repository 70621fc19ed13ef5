/*
 * Decides whether a new window keeps its requested bounds. initial_window_bounds takes the centre
 * of the request, turns it into whole coordinates with saturating_i32 and asks display_at which
 * display holds it.
 */
#include "loom-linux/platform/placement.h"

#include <cmath>
#include <limits>

namespace loom_linux::platform {

std::int32_t saturating_i32(float value) {
  if (std::isnan(value)) return 0;
  // As a float, 2147483647 rounds up to 2147483648, so this test stops exactly the values whose
  // cast would be undefined.
  if (value >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::shared_ptr<PlatformDisplay> display_at(std::span<const std::shared_ptr<PlatformDisplay>> displays,
                                            std::int32_t x, std::int32_t y) {
  for (const auto& display : displays) {
    const Bounds<Pixels> b = display->bounds();
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    if (fx >= b.origin.x.value && fx < b.origin.x.value + b.size.width.value && fy >= b.origin.y.value &&
        fy < b.origin.y.value + b.size.height.value) {
      return display;
    }
  }
  return nullptr;
}

Bounds<Pixels> initial_window_bounds(Bounds<Pixels> requested, const PlatformDisplay& chosen,
                                     std::span<const std::shared_ptr<PlatformDisplay>> displays) {
  const float cx = requested.origin.x.value + requested.size.width.value / 2;
  const float cy = requested.origin.y.value + requested.size.height.value / 2;
  auto holder = display_at(displays, saturating_i32(cx), saturating_i32(cy));
  // With a chosen display spanning 0 to 1920, a window at x 1500 and 1000 wide has its centre at
  // 2000 and gets the default bounds.
  if (holder && holder->id() == chosen.id()) return requested;
  return chosen.default_bounds();
}

}  // namespace loom_linux::platform
