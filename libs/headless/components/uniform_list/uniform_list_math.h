#pragma once
// The arithmetic of the uniform list: every item as tall as the measured
// one, so positions, the content size and the visible range follow from
// the item height h and the count n. Offsets are zero or negative.
//
//   auto range = uniform_list_visible_range({.offset_y = -45, .padded_height = 50, .item_height = 20,
//                                            .item_count = 10});  // [2, 5)

#include <cstddef>
#include <cstdint>
#include <optional>

namespace headless::components::uniform_list {

enum class ScrollStrategy : std::uint8_t { Top = 0, Center = 1, Bottom = 2, Nearest = 3 };
enum class ListSizing : std::uint8_t { FromItems = 0, FromStyle = 1 };
enum class HorizontalSizing : std::uint8_t { FitWidth = 0, Scrollable = 1 };

struct ScrollToItem {
  std::size_t item_index { 0 };
  // Rows kept visible above the item, in items.
  std::size_t offset { 0 };
  ScrollStrategy strategy { ScrollStrategy::Top };
  bool strict { false };
};

struct IndexRange {
  std::size_t start { 0 };
  std::size_t end { 0 };
  std::size_t size() const { return end > start ? end - start : 0; }
  friend bool operator==(const IndexRange&, const IndexRange&) = default;
};

struct UniformListGeometry {
  float offset_y { 0 };
  float padding_top { 0 };
  float padded_height { 0 };
  float item_height { 0 };
  std::size_t item_count { 0 };
  // The item rendered to measure the height.
  std::size_t measured_index { 0 };
};

// An item height that can place rows: finite and above 0.
bool usable_item_height(float h);

// The offset a frame uses: NaN and positive values (+inf among them) give
// 0; below the end of the content it is pulled back to H - n * h when not 0
// (never above 0).
float uniform_list_clamp_y(float y, float padded_height, std::size_t item_count, float item_height);
// With horizontal scrolling: content that fits brings a non-zero x back to 0.
float uniform_list_clamp_x(float x, float content_width, float padding_left, float padding_right, float padded_width);

// [floor(-(top padding + y) / h), min(ceil((H - y) / h), n)), converted
// with saturation. NOTE: an item height of 0 (or unusable) would make the
// range every item; only the measured one is rendered instead.
IndexRange uniform_list_visible_range(const UniformListGeometry& g);

// The indexes to render for a visible range; with the list flipped (index
// 0 at the bottom) that is [n - last, n - first).
IndexRange uniform_list_render_range(IndexRange visible, std::size_t item_count, bool y_flipped);

// The shared offset's new y after a scroll-to-item request; `current_y`
// when the request changes nothing.
float uniform_list_scroll_to_item(const ScrollToItem& request, std::size_t item_count, float item_height,
                                  float padded_height, float current_y, bool y_flipped);

// The index rendered to measure the item size, none for an empty list.
std::optional<std::size_t> uniform_list_measure_index(std::size_t item_count, std::size_t item_to_measure_index);

struct ContentSize {
  float width { 0 };
  float height { 0 };
};
ContentSize uniform_list_content_size(float padded_width, float item_width, float item_height,
                                      std::size_t item_count, HorizontalSizing sizing);

// The measure of a list sized from its items: the known width, else the
// definite available width, else the item width; the height n * h,
// limited to a definite available height.
ContentSize uniform_list_measure(std::optional<float> known_width, std::optional<float> available_width,
                                 std::optional<float> available_height, float item_width, float item_height,
                                 std::size_t item_count);

}  // namespace headless::components::uniform_list
