/*
 * Turns a list of item sizes into running offsets and finds which items a scroll position brings
 * into view. update_offsets fills the state that visible_range searches, and frame_offset limits
 * the scroll value before it is used there. Scroll offsets are zero or negative throughout.
 */
#include "headless/components/virtual_list/virtual_list_offsets.h"

#include <algorithm>
#include <cmath>

#include "headless/components/saturating.h"
#include "xstd/total_order.h"

namespace headless::components::virtual_list {

bool same_sizes(const ItemSizes& a, const ItemSizes& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // NOTE: `==` on floats: NaN differs from itself.
    if (!(a[i].width.value == b[i].width.value) || !(a[i].height.value == b[i].height.value)) return false;
  }
  return true;
}

void update_offsets(ElementState& state, const std::shared_ptr<const ItemSizes>& sizes, std::size_t item_count,
                    Axis axis, float gap) {
  if (!sizes) {
    state = ElementState {};
    return;
  }
  // Comparing the pointers first spares the walk through all sizes when the same object comes
  // back.
  if (state.sizes && (state.sizes == sizes || same_sizes(*state.sizes, *sizes))) return;
  gap = finite_or_zero(gap);
  state.item_lengths.clear();
  state.item_offsets.clear();
  state.item_lengths.reserve(sizes->size());
  state.item_offsets.reserve(sizes->size());
  float total = 0;
  for (std::size_t i = 1; i <= sizes->size(); ++i) {
    const auto& size = (*sizes)[i - 1];
    float length = axis == Axis::Vertical ? size.height.value : size.width.value;
    length = std::isfinite(length) && length > 0 ? length : 0.0f;
    // Lengths 20, 30 and 40 with a gap of 5 and a count of 3 are stored as 25, 35 and 40, with
    // offsets 0, 25 and 60 and a total of 100.
    if (i != item_count) length += gap;
    state.item_offsets.push_back(total);
    state.item_lengths.push_back(length);
    total += length;
  }
  state.total_length = total;
  state.sizes = sizes;
}

float frame_offset(float offset, float viewport_length, float content_length) {
  if (std::isnan(offset) || offset > 0.0f) return 0.0f;
  if (offset != 0.0f) {
    // A viewport of 300 over content of 1000 turns -800 into -700; content shorter than the
    // viewport gives 0.
    offset = xstd::total_max(offset, xstd::total_min(finite_or_zero(viewport_length) - content_length, 0.0f));
  }
  return offset;
}

namespace {
// The smallest index whose running sum (offset + length) exceeds `limit`;
// the sums never fall, so a binary search finds it.
std::size_t first_exceeding(const ElementState& state, std::size_t count, float limit) {
  std::size_t lo = 0;
  std::size_t hi = count;
  while (lo < hi) {
    std::size_t mid = lo + (hi - lo) / 2;
    float sum = state.item_offsets[mid] + state.item_lengths[mid];
    // A sum equal to the limit does not exceed it, so an item ending exactly at the edge is passed
    // over.
    if (xstd::total_less(limit, sum)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}
}  // namespace

IndexRange visible_range(const ElementState& state, std::size_t item_count, float start_padding, float offset,
                         float viewport_length) {
  // NOTE: the count is not trusted beyond the known sizes.
  std::size_t n = std::min(item_count, state.item_lengths.size());
  if (n == 0) return {};
  // With running sums 25, 60 and 100, no padding, offset -30 and viewport 40, the limits are 30
  // and 70: first is 1, crossing is 2, and the end is held to 3.
  float start = -(finite_or_zero(start_padding) + offset);
  std::size_t first = first_exceeding(state, n, start);
  if (first == n) first = 0;
  std::size_t crossing = first_exceeding(state, n, finite_or_zero(viewport_length) - offset);
  std::size_t last = crossing == n ? n : std::min(crossing + 2, n);
  return {first, last};
}

std::optional<std::size_t> measure_index(std::size_t item_count) {
  if (item_count == 0) return std::nullopt;
  return item_count >= 2 ? 1 : 0;
}

}  // namespace headless::components::virtual_list
