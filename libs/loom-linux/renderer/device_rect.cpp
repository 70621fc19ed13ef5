#include "loom-linux/renderer/device_rect.h"

#include <cmath>

namespace loom_linux::renderer {

namespace {
// Far beyond any frame, and far from overflowing the pixel arithmetic.
constexpr float kReach = 1 << 28;

// NaN (an infinite transform's sums) counts as 0.
std::int32_t clamped(float v) { return v == v ? std::int32_t(std::clamp(v, -kReach, kReach)) : 0; }
// floor and ceil without a library call (every record's extent takes four).
float floor_of(float v) {
  const float t = float(std::int64_t(v));
  return t > v ? t - 1 : t;
}
float ceil_of(float v) {
  const float t = float(std::int64_t(v));
  return t < v ? t + 1 : t;
}
}  // namespace

DeviceRect DeviceRect::covering(const loom::scene::ScaledBounds& b) {
  const float x = b.origin.x.value, y = b.origin.y.value;
  const float w = b.size.width.value, h = b.size.height.value;
  // NaN compares false both ways: such bounds cover nothing.
  if (!(w > 0) || !(h > 0)) return {};
  if (!(std::fabs(x) < kReach && std::fabs(y) < kReach && w < kReach && h < kReach))
    return {clamped(std::floor(x)), clamped(std::floor(y)), clamped(std::ceil(x + w)), clamped(std::ceil(y + h))};
  return {std::int32_t(floor_of(x)), std::int32_t(floor_of(y)), std::int32_t(ceil_of(x + w)), std::int32_t(ceil_of(y + h))};
}

DeviceRect DeviceRect::inside(const loom::scene::ScaledBounds& b) {
  const float x = b.origin.x.value, y = b.origin.y.value;
  const float w = b.size.width.value, h = b.size.height.value;
  if (!(w > 0) || !(h > 0)) return {};
  const DeviceRect r {clamped(std::ceil(x)), clamped(std::ceil(y)), clamped(std::floor(x + w)), clamped(std::floor(y + h))};
  return r.empty() ? DeviceRect {} : r;
}

void subtract(const DeviceRect& a, const DeviceRect& b, std::vector<DeviceRect>& out) {
  const DeviceRect cut = a.intersect(b);
  if (cut.empty()) {
    if (!a.empty()) out.push_back(a);
    return;
  }
  if (a.y0 < cut.y0) out.push_back({a.x0, a.y0, a.x1, cut.y0});
  if (cut.y1 < a.y1) out.push_back({a.x0, cut.y1, a.x1, a.y1});
  if (a.x0 < cut.x0) out.push_back({a.x0, cut.y0, cut.x0, cut.y1});
  if (cut.x1 < a.x1) out.push_back({cut.x1, cut.y0, a.x1, cut.y1});
}

}  // namespace loom_linux::renderer
