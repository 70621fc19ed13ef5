/*
 * Checks the arithmetic of a list whose rows share one height, without a window: which rows are
 * visible, how far it may scroll, where a scroll request lands and how large the list is. Scroll
 * offsets are zero at the top and negative further down, and index ranges are half open. Much of
 * the input is unusable on purpose, such as NaN, infinity, zero heights and indices past the end,
 * because each function must still return a defined result.
 */
#include "headless/components/uniform_list/uniform_list_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "headless/components/saturating.h"

namespace headless::components::uniform_list {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Converting a NaN or out-of-range float to an integer is undefined in C++, so these inputs need
// defined results before they become indices. Fractions are cut off: 3.9 gives 3.
TEST(Saturating, NegativeAndNaNGiveZeroAndHugeGivesTheLargest) {
  EXPECT_EQ(saturating_index(-1.0f), 0u);
  EXPECT_EQ(saturating_index(kNaN), 0u);
  EXPECT_EQ(saturating_index(-kInf), 0u);
  EXPECT_EQ(saturating_index(3.9f), 3u);
  EXPECT_EQ(saturating_index(kInf), std::numeric_limits<std::size_t>::max());
  EXPECT_EQ(saturating_index(1e30f), std::numeric_limits<std::size_t>::max());
}

struct RangeCase {
  const char* name;
  UniformListGeometry geometry;
  IndexRange expected;
};

TEST(UniformListMath, OffsetToVisibleRange) {
  // The start is rounded down and the end up, so rows cut by an edge are included. Scrolled by 45
  // with rows of 20 in 50: 45 / 20 = 2.25 gives 2, and 95 / 20 = 4.75 gives 5. At -170 the end
  // would be 220 / 20 = 11 and is cut to the count, 10. With no usable height the range is the one
  // measured row, its index cut to the last: 9 of 5 becomes 4. For -inf the start lies past the
  // end, so a loop from start to end does nothing.
  const RangeCase cases[] = {
      {"ten items of 20 in 50 at the top", {0, 0, 50, 20, 10, 0}, {0, 3}},
      {"scrolled by 45", {-45, 0, 50, 20, 10, 0}, {2, 5}},
      {"scrolled to the end", {-150, 0, 50, 20, 10, 0}, {7, 10}},
      {"last row cut to the count", {-170, 0, 50, 20, 10, 0}, {8, 10}},
      {"top padding moves the first row", {-40, 10, 50, 20, 10, 0}, {1, 5}},
      {"empty list", {0, 0, 50, 20, 0, 0}, {0, 0}},
      {"height 0 renders only the measured item", {0, 0, 50, 0, 100000, 0}, {0, 1}},
      {"unusable height and a measure index past the end", {0, 0, 50, kNaN, 5, 9}, {4, 5}},
      {"negative height", {0, 0, 50, -20, 5, 2}, {2, 3}},
      {"an offset of -inf renders nothing", {-kInf, 0, 50, 20, 10, 0}, {std::numeric_limits<std::size_t>::max(), 10}},
      {"a NaN offset saturates to 0", {kNaN, 0, 50, 20, 10, 0}, {0, 0}},
      {"100000 rows of 24, 30 visible", {-2400000 + 720, 0, 720, 24, 100000, 0}, {99970, 100000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(uniform_list_visible_range(c.geometry), c.expected);
  }
}

TEST(UniformListMath, ClampedOffsetsAreAlwaysValid) {
  struct Case {
    float y;
    std::size_t n;
    float expected;
  };
  // With 10 rows of 20 in a viewport of 50 the lowest offset is 50 - 200 = -150. Two rows take 40,
  // less than the viewport, so the sole valid offset is 0.
  const Case cases[] = {
      {0, 10, 0},        // at the top
      {-100, 10, -100},  // inside
      {-500, 10, -150},  // past the end: H - n * h
      {-100, 2, 0},      // content shorter than the viewport after rows were removed
      {kNaN, 10, 0},
      {kInf, 10, 0},
      {-kInf, 10, -150},
      {5, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(uniform_list_clamp_y(c.y, 50, c.n, 20), c.expected);
  }
  EXPECT_EQ(uniform_list_clamp_x(-30, 100, 0, 0, 100), 0);  // fits
  EXPECT_EQ(uniform_list_clamp_x(-30, 300, 0, 0, 100), -30);
  EXPECT_EQ(uniform_list_clamp_x(kNaN, 300, 0, 0, 100), 0);
}

TEST(UniformListMath, FlippedRenderRange) {
  // Flipping mirrors a range about the count: [0, 3) of 10 becomes [10 - 3, 10 - 0). An end past
  // the count is cut first, so [8, 12) is treated as [8, 10) and gives [0, 2).
  EXPECT_EQ(uniform_list_render_range({0, 3}, 10, true), (IndexRange {7, 10}));
  EXPECT_EQ(uniform_list_render_range({0, 3}, 10, false), (IndexRange {0, 3}));
  EXPECT_EQ(uniform_list_render_range({8, 12}, 10, true), (IndexRange {0, 2}));
}

TEST(UniformListMath, ScrollToItem) {
  struct Case {
    const char* name;
    ScrollToItem request;
    float current_y;
    bool flipped;
    float expected;
  };
  // 10 items of 20 in a 50 px viewport: max scroll top 150.
  const Case cases[] = {
      {"visible item, non-strict top: no change", {1, 0, ScrollStrategy::Top, false}, 0, false, 0},
      {"visible item, strict nearest: no change", {1, 0, ScrollStrategy::Nearest, true}, 0, false, 0},
      {"strict top of a visible item", {1, 0, ScrollStrategy::Top, true}, 0, false, -20},
      {"item below, nearest goes bottom", {5, 0, ScrollStrategy::Nearest, false}, 0, false, -70},
      {"item above, nearest goes top", {2, 0, ScrollStrategy::Nearest, false}, -100, false, -40},
      {"top with one row kept above", {5, 1, ScrollStrategy::Top, false}, 0, false, -80},
      {"center", {5, 0, ScrollStrategy::Center, false}, 0, false, -85},
      {"strict center of the first item is 0", {0, 0, ScrollStrategy::Center, true}, -60, false, 0},
      {"bottom clamped to the max", {9, 0, ScrollStrategy::Top, false}, 0, false, -150},
      {"flipped: index 0 is the bottom", {0, 0, ScrollStrategy::Nearest, false}, 0, true, -150},
      {"NaN current offset", {5, 0, ScrollStrategy::Nearest, false}, kNaN, false, -70},
      {"index past the end", {50, 0, ScrollStrategy::Top, false}, 0, false, -150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(uniform_list_scroll_to_item(c.request, 10, 20, 50, c.current_y, c.flipped), c.expected);
  }
}

TEST(UniformListMath, SizesAndMeasurement) {
  EXPECT_EQ(uniform_list_measure_index(0, 0), std::nullopt);
  // An index past the end is cut to the last row; an empty list has no row to measure.
  EXPECT_EQ(uniform_list_measure_index(3, 7), 2u);
  EXPECT_EQ(uniform_list_measure_index(3, 1), 1u);
  auto fit = uniform_list_content_size(200, 300, 20, 10, HorizontalSizing::FitWidth);
  EXPECT_EQ(fit.width, 200);
  EXPECT_EQ(fit.height, 200);
  EXPECT_EQ(uniform_list_content_size(200, 300, 20, 10, HorizontalSizing::Scrollable).width, 300);
  EXPECT_EQ(uniform_list_content_size(200, 300, 0, 0, HorizontalSizing::FitWidth).height, 0);
  // Sized from its items: unconstrained height is exactly n * h.
  auto unconstrained = uniform_list_measure(std::nullopt, std::nullopt, std::nullopt, 80, 20, 7);
  EXPECT_EQ(unconstrained.width, 80);
  EXPECT_EQ(unconstrained.height, 140);
  // A given width of 120 wins over both the 300 on offer and the row's own 80, and the 100 limits
  // the content height of 7 * 20 = 140.
  auto limited = uniform_list_measure(120.0f, 300.0f, 100.0f, 80, 20, 7);
  EXPECT_EQ(limited.width, 120);
  EXPECT_EQ(limited.height, 100);
  EXPECT_EQ(uniform_list_measure(std::nullopt, 300.0f, std::nullopt, 80, 20, 7).width, 300);
}

}  // namespace
}  // namespace headless::components::uniform_list
