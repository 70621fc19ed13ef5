/*
 * Checks the arithmetic beneath a virtual list, without opening a window. update_offsets fills an
 * ElementState with item lengths, running offsets and a total, and visible_range reads that state
 * together with a scroll offset to give the half-open range of items to render. frame_offset and
 * measure_index are checked on plain numbers.
 */
#include "headless/components/virtual_list/virtual_list_offsets.h"

#include <gtest/gtest.h>

#include <limits>

namespace headless::components::virtual_list {
namespace {

using loom::geometry::Pixels;
using loom::geometry::Size;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::shared_ptr<const ItemSizes> widths(std::initializer_list<float> ws, float height = 30) {
  auto sizes = std::make_shared<ItemSizes>();
  for (float w : ws) sizes->push_back(Size<Pixels> {Pixels(w), Pixels(height)});
  return sizes;
}

TEST(VirtualListOffsets, LengthsCarryTheGapExceptAfterTheLastItem) {
  ElementState state;
  // The gap of 10 is added to 100 and 50 but not to the last 70, so the offsets run 0, 110, 170
  // and the total is 170 + 70 = 240.
  update_offsets(state, widths({100, 50, 70}), 3, Axis::Horizontal, 10);
  EXPECT_EQ(state.item_lengths, (std::vector<float> {110, 60, 70}));
  EXPECT_EQ(state.item_offsets, (std::vector<float> {0, 110, 170}));
  EXPECT_EQ(state.total_length, 240);
  ElementState vertical;
  update_offsets(vertical, widths({100, 50}, 30), 2, Axis::Vertical, 4);
  // The vertical axis reads the heights, not the widths: 30 + 4, then 30 alone for the last item.
  EXPECT_EQ(vertical.item_lengths, (std::vector<float> {34, 30}));
}

TEST(VirtualListOffsets, KeptWhileTheSizesAreTheSameObjectOrEqual) {
  ElementState state;
  auto sizes = widths({100, 50, 70});
  update_offsets(state, sizes, 3, Axis::Horizontal, 10);
  // Comparing shared pointers compares addresses, so this asks for the very same list object, not
  // an equal one.
  EXPECT_EQ(state.sizes, sizes);
  // Equal but newly made: the cached offsets stay, and so does the kept list.
  update_offsets(state, widths({100, 50, 70}), 3, Axis::Horizontal, 0);
  EXPECT_EQ(state.sizes, sizes);
  // The second call passed gap 0, which would give 220 if rebuilt. A changed gap alone does not
  // refresh the cached offsets.
  EXPECT_EQ(state.total_length, 240);
  // One width changed: rebuilt.
  update_offsets(state, widths({100, 55, 70}), 3, Axis::Horizontal, 10);
  EXPECT_EQ(state.item_offsets, (std::vector<float> {0, 110, 175}));
  // NaN is never equal, so a list holding one is rebuilt each time; its
  // length counts as 0.
  auto with_nan = widths({100, kNaN, 70});
  EXPECT_FALSE(same_sizes(*with_nan, *widths({100, kNaN, 70})));
  update_offsets(state, with_nan, 3, Axis::Horizontal, 0);
  EXPECT_EQ(state.item_lengths, (std::vector<float> {100, 0, 70}));
  update_offsets(state, widths({kInf, -5, 70}), 3, Axis::Horizontal, 0);
  // The infinite and the negative width both count as 0, leaving only the 70.
  EXPECT_EQ(state.total_length, 70);
}

TEST(VirtualListOffsets, OffsetToVisibleRange) {
  ElementState state;
  update_offsets(state, widths({100, 50, 70, 40, 40, 40}), 6, Axis::Horizontal, 10);
  // lengths 110 60 80 50 50 40; running sums 110 170 250 300 350 390
  struct Case {
    const char* name;
    std::size_t count;
    float padding;
    // Zero or negative: scrolling forward lowers it. With -120 and a viewport of 100 the visible
    // span is 120 to 220; the first sum past 120 is 170 (item 1), the first past 220 is 250 (item
    // 2), and one more item makes the range {1, 4}.
    float offset;
    float viewport;
    IndexRange expected;
  };
  const Case cases[] = {
      {"at the start, the crossing item and one more", 6, 0, 0, 130, {0, 3}},
      {"scrolled into the second item", 6, 0, -120, 100, {1, 4}},
      {"the end pulls to the count", 6, 0, -300, 90, {4, 6}},
      {"start padding moves the start back", 6, 20, -100, 100, {0, 4}},
      {"count below the sizes", 2, 0, 0, 130, {0, 2}},
      {"count above the sizes stays within them", 50, 0, 0, 1000, {0, 6}},
      {"empty", 0, 0, 0, 130, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(visible_range(state, c.count, c.padding, c.offset, c.viewport), c.expected);
  }
}

TEST(VirtualListOffsets, ThreeItemsInA130PixelViewport) {
  ElementState state;
  update_offsets(state, widths({100, 50, 70}), 3, Axis::Horizontal, 10);
  EXPECT_EQ(visible_range(state, 3, 0, 0, 130), (IndexRange {0, 3}));
}

TEST(VirtualListOffsets, TheFrameOffsetIsClampedOnlyForTheFrame) {
  // The lowest offset is viewport minus content, 130 - 240 = -110, and the highest is 0.
  EXPECT_EQ(frame_offset(-500, 130, 240), -110);
  EXPECT_EQ(frame_offset(-50, 130, 240), -50);
  EXPECT_EQ(frame_offset(0, 130, 240), 0);
  // NaN falls back to the start of the list, while the infinities below land on the nearer bound.
  EXPECT_EQ(frame_offset(kNaN, 130, 240), 0);
  EXPECT_EQ(frame_offset(kInf, 130, 240), 0);
  EXPECT_EQ(frame_offset(-kInf, 130, 240), -110);
  EXPECT_EQ(frame_offset(-20, 300, 240), 0);  // content that fits
}

TEST(VirtualListOffsets, TheSecondItemIsMeasured) {
  EXPECT_EQ(measure_index(0), std::nullopt);
  // A single item has no second one, so item 0 is measured instead.
  EXPECT_EQ(measure_index(1), 0u);
  EXPECT_EQ(measure_index(5), 1u);
}

}  // namespace
}  // namespace headless::components::virtual_list
