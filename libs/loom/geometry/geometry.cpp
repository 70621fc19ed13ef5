/*
 * Converts bounds to device pixels and relative lengths to logical ones, component by component,
 * and appends to a node's fixed child array.
 */
#include "loom/geometry/geometry.h"

#include <cmath>

#include "xstd/panic.h"

namespace loom::geometry {

namespace {
DevicePixels device(float value, float scale) {
  // The product is taken in float and widened only for rounding: 2.5 at scale 1 gives 3, -2.5
  // gives -3, and NaN gives 0.
  return DevicePixels(saturating_i32(std::round(static_cast<double>(value * scale))));
}
}  // namespace

Bounds<DevicePixels> to_device_pixels(const Bounds<Pixels>& bounds, float scale_factor) {
  // Rounding the size apart from the origin can shift the far edge: x 0.5 and width 1.5 at scale 1
  // become 1 and 2, ending at 3 instead of 2.
  return {{device(bounds.origin.x.value, scale_factor), device(bounds.origin.y.value, scale_factor)},
          {device(bounds.size.width.value, scale_factor), device(bounds.size.height.value, scale_factor)}};
}

Edges<Pixels> four_sided_lengths_to_pixels(const Edges<FixedLength>& l, Pixels rem) {
  return {l.top.to_pixels(rem), l.right.to_pixels(rem), l.bottom.to_pixels(rem), l.left.to_pixels(rem)};
}

Corners<Pixels> four_sided_lengths_to_pixels(const Corners<FixedLength>& l, Pixels rem) {
  return {l.top_left.to_pixels(rem), l.top_right.to_pixels(rem), l.bottom_right.to_pixels(rem),
          l.bottom_left.to_pixels(rem)};
}

Edges<Pixels> four_sided_definite_lengths_to_pixels(const Edges<FixedOrFractionLength>& l,
                                                    const Size<FixedLength>& reference, Pixels rem) {
  return {l.top.to_pixels(reference.height, rem), l.right.to_pixels(reference.width, rem),
          l.bottom.to_pixels(reference.height, rem), l.left.to_pixels(reference.width, rem)};
}

void NodeChildren::push(std::uint64_t index) {
  // The twelfth child fills the last place; a thirteenth panics before anything is written.
  if (m_count >= kCapacity) xstd::panic("node children are full: a node holds at most 12 children");
  m_items[m_count++] = index;
}

}  // namespace loom::geometry
