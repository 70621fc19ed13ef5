#pragma once
// The arithmetic of the virtual list: items whose sizes are known in
// advance, placed by the running sum of their lengths along the axis. The
// offsets are kept from frame to frame and rebuilt only when the sizes
// list changes (another object with different values).

#include <cstddef>
#include <memory>
#include <vector>

#include "headless/components/axis.h"
#include "headless/components/uniform_list/uniform_list_math.h"
#include "loom/geometry/geometry.h"

namespace headless::components::virtual_list {

using ItemSizes = std::vector<loom::geometry::Size<loom::geometry::Pixels>>;
using uniform_list::IndexRange;

struct ElementState {
  // Per item: its length along the axis plus the gap (none after the item
  // at position item_count).
  std::vector<float> item_lengths;
  // Where each item starts: 0, then the running sum of the lengths.
  std::vector<float> item_offsets;
  std::shared_ptr<const ItemSizes> sizes;
  float total_length { 0 };
};

// True when the two lists hold the same sizes; NaN is never equal.
bool same_sizes(const ItemSizes& a, const ItemSizes& b);

// Keeps `state` when `sizes` is the same object or equal by value, else
// recomputes it. A NaN, infinite or negative length counts as 0, which
// keeps every later offset finite.
void update_offsets(ElementState& state, const std::shared_ptr<const ItemSizes>& sizes, std::size_t item_count,
                    Axis axis, float gap);

// The offset along the axis used for one frame: a non-zero offset past the
// content is pulled back to viewport - content (the stored offset is left
// as it was); NaN and positive offsets give 0.
float frame_offset(float offset, float viewport_length, float content_length);

// The items to render: from the first whose running sum exceeds
// -(start padding + a), to two past the first whose running sum exceeds
// viewport - a, at most `item_count` (and never past the known sizes).
IndexRange visible_range(const ElementState& state, std::size_t item_count, float start_padding, float offset,
                         float viewport_length);

// The item rendered to measure the cross size: the second when there are
// two or more, else the first.
std::optional<std::size_t> measure_index(std::size_t item_count);

}  // namespace headless::components::virtual_list
