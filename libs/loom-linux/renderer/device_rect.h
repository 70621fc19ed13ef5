#pragma once
// DeviceRect: a rectangle of whole device pixels, half-open, rows counted
// from the top as the scene counts them.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "loom/scene/primitives.h"

namespace loom_linux::renderer {

struct DeviceRect {
  std::int32_t x0 { 0 };
  std::int32_t y0 { 0 };
  std::int32_t x1 { 0 };
  std::int32_t y1 { 0 };

  bool empty() const { return x1 <= x0 || y1 <= y0; }
  std::int64_t area() const { return empty() ? 0 : std::int64_t(x1 - x0) * (y1 - y0); }
  DeviceRect intersect(const DeviceRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  bool intersects(const DeviceRect& o) const { return !intersect(o).empty(); }
  bool contains(const DeviceRect& o) const {
    return o.empty() || (x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1);
  }
  // The smallest rectangle holding both; an empty one adds nothing.
  DeviceRect union_with(const DeviceRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  DeviceRect moved(std::int32_t dx, std::int32_t dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
  friend bool operator==(const DeviceRect&, const DeviceRect&) = default;

  // Every pixel that bounds of fractional device pixels touch.
  static DeviceRect covering(const loom::scene::ScaledBounds& b);
  // Every pixel wholly inside them.
  static DeviceRect inside(const loom::scene::ScaledBounds& b);
};

// The parts of `a` outside `b`, appended to `out` (at most four).
void subtract(const DeviceRect& a, const DeviceRect& b, std::vector<DeviceRect>& out);

}  // namespace loom_linux::renderer
