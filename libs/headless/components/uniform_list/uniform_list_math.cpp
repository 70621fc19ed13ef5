/*
 * Turns an item count and one item height into scroll offsets, index ranges and content sizes. The
 * functions keep no state: the caller passes the geometry in and stores what comes back. Each of
 * them that needs the item height checks it with usable_item_height first, and an unusable one
 * makes the content 0 tall. Offsets are 0 at the top and grow more negative further down, while
 * scroll-to-item works in positive distances and negates its result at the end.
 */
#include "headless/components/uniform_list/uniform_list_math.h"

#include <cmath>

#include "headless/components/saturating.h"
#include "xstd/total_order.h"

namespace headless::components::uniform_list {

bool usable_item_height(float h) { return std::isfinite(h) && h > 0.0f; }

namespace {
float content_height(std::size_t n, float h) { return usable_item_height(h) ? static_cast<float>(n) * h : 0.0f; }
}  // namespace

float uniform_list_clamp_y(float y, float padded_height, std::size_t item_count, float item_height) {
  // NaN needs its own test because every comparison with it is false.
  if (std::isnan(y) || y > 0.0f) return 0.0f;
  // NOTE: content shorter than the viewport would give a positive minimum
  // and push the rows down; offsets stay at or below 0.
  float min = xstd::total_min(finite_or_zero(padded_height) - content_height(item_count, item_height), 0.0f);
  // Ten items of 20 in a viewport of 50 give a minimum of 50 - 200 = -150, so y = -170 comes back
  // as -150.
  if (y != 0.0f && xstd::total_less(y, min)) return min;
  return y;
}

float uniform_list_clamp_x(float x, float content_width, float padding_left, float padding_right, float padded_width) {
  if (std::isnan(x) || x > 0.0f) return 0.0f;
  if (x != 0.0f && xstd::total_cmp(content_width + padding_left + padding_right, padded_width) <= 0) return 0.0f;
  return x;
}

IndexRange uniform_list_visible_range(const UniformListGeometry& g) {
  std::size_t n = g.item_count;
  if (n == 0) return {};
  if (!usable_item_height(g.item_height)) {
    // A measured index past the end becomes the last item, so the range holds one valid index: n =
    // 5 with index 9 gives [4, 5).
    std::size_t measured = g.measured_index < n ? g.measured_index : n - 1;
    return {measured, measured + 1};
  }
  float y = g.offset_y;
  float h = g.item_height;
  // Floor and ceil keep rows that are cut by an edge: y = -45, h = 20 and height 50 give 45 / 20 =
  // 2.25, so 2, and 95 / 20 = 4.75, so 5.
  std::size_t first = saturating_index(std::floor(-(g.padding_top + y) / h));
  std::size_t last = saturating_index(std::ceil((g.padded_height - y) / h));
  // Only the end is capped. A start beyond it makes a range whose size() is 0.
  if (last > n) last = n;
  return {first, last};
}

IndexRange uniform_list_render_range(IndexRange visible, std::size_t item_count, bool y_flipped) {
  if (!y_flipped) return visible;
  // The ends swap roles to keep the range ascending: [2, 5) of 10 items becomes [5, 8).
  return {saturating_sub(item_count, visible.end), saturating_sub(item_count, visible.start)};
}

float uniform_list_scroll_to_item(const ScrollToItem& request, std::size_t item_count, float item_height,
                                  float padded_height, float current_y, bool y_flipped) {
  float h = usable_item_height(item_height) ? item_height : 0.0f;
  float H = finite_or_zero(padded_height);
  float max = xstd::total_max(content_height(item_count, h) - H, 0.0f);
  std::size_t index = request.item_index;
  if (y_flipped) index = saturating_sub(item_count, index + 1);
  float item_top = static_cast<float>(index) * h;
  float item_bottom = item_top + h;
  float offset_px = static_cast<float>(request.offset) * h;
  current_y = finite_or_zero(current_y) > 0.0f ? 0.0f : finite_or_zero(current_y);
  float scroll_top = -current_y;
  // The offset rows count as covered, so with h = 20, offset 1 and scroll_top 40, an item at 40 is
  // above because 40 < 60.
  bool above = xstd::total_less(item_top, scroll_top + offset_px);
  bool below = xstd::total_less(scroll_top + H, item_bottom);
  if (!request.strict && !above && !below) return current_y;
  ScrollStrategy strategy = request.strategy;
  if (strategy == ScrollStrategy::Nearest) {
    // An item taller than the viewport can be both above and below; testing above first shows its
    // top.
    if (above) {
      strategy = ScrollStrategy::Top;
    } else if (below) {
      strategy = ScrollStrategy::Bottom;
    } else {
      return current_y;
    }
  }
  float top = 0.0f;
  switch (strategy) {
    case ScrollStrategy::Top: top = item_top - offset_px; break;
    // Puts the item's middle in the middle of the space under the offset rows: index 10, h = 20, H
    // = 100 and offset 1 give 210 - (20 + 40) = 150.
    case ScrollStrategy::Center: top = (item_top + h * 0.5f) - (offset_px + (H - offset_px) * 0.5f); break;
    case ScrollStrategy::Bottom:
    case ScrollStrategy::Nearest: top = item_bottom - H; break;
  }
  // An index past the end stops at the last full page, and content shorter than the viewport at 0.
  top = xstd::total_min(xstd::total_max(top, 0.0f), max);
  // Negating 0 would return -0.0.
  return top == 0.0f ? 0.0f : -top;
}

std::optional<std::size_t> uniform_list_measure_index(std::size_t item_count, std::size_t item_to_measure_index) {
  if (item_count == 0) return std::nullopt;
  // The subtraction cannot wrap, since an empty list has already returned.
  return item_to_measure_index < item_count - 1 ? item_to_measure_index : item_count - 1;
}

ContentSize uniform_list_content_size(float padded_width, float item_width, float item_height,
                                      std::size_t item_count, HorizontalSizing sizing) {
  float width = finite_or_zero(padded_width);
  if (sizing == HorizontalSizing::Scrollable) width = xstd::total_max(width, finite_or_zero(item_width));
  return {width, content_height(item_count, item_height)};
}

ContentSize uniform_list_measure(std::optional<float> known_width, std::optional<float> available_width,
                                 std::optional<float> available_height, float item_width, float item_height,
                                 std::size_t item_count) {
  float width = known_width ? *known_width : (available_width ? *available_width : item_width);
  float height = content_height(item_count, item_height);
  if (available_height) height = xstd::total_min(height, *available_height);
  return {width, height};
}

}  // namespace headless::components::uniform_list
