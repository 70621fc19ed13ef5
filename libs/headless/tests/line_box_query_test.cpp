/*
 * Lays out short texts with a real font host and checks both directions of the caret queries: from
 * a byte index to a point, and from a point back to a byte index. Expected positions are mostly
 * derived from measured widths, so the tests do not depend on exact glyph sizes.
 */
#include "loom/text/line_box_query.h"

#include <gtest/gtest.h>

#include "text_input_fixture.h"

namespace headless::tests {
namespace {

using loom::style::TextAlign;
using loom::text::Bias;

TEST(LineBoxQueryTest, CaretsAtAWrapPointFollowTheBias) {
  FontHost host;
  // One pixel too narrow for the first two words, so the line must break before the second; the
  // third still has to fit beside it to give two segments.
  float wrap = host.width_of("aaaa bbbb") - 1;
  auto boxes = host.layout("aaaa bbbb cccc", wrap).line_boxes;
  // Soft wrapping adds segments inside one box, whereas a line break in the text starts a new box.
  ASSERT_EQ(boxes.size(), 1u);
  const auto& segments = boxes[0].state->segments;
  ASSERT_EQ(segments.size(), 2u);
  // This index is both the end of the first row and the start of the second, so only the bias can
  // choose between them.
  std::size_t at = segments[1].utf8_ix;
  auto left = loom::text::position_in_boxes(boxes, at, wrap, TextAlign::Left, Bias::Left).value();
  auto right = loom::text::position_in_boxes(boxes, at, wrap, TextAlign::Left, Bias::Right).value();
  EXPECT_EQ(left.point.y, 0);
  EXPECT_FLOAT_EQ(left.point.x, segments[0].width);
  EXPECT_EQ(right.point, (loom::text::CaretPoint {0, FontHost::kLineHeight}));
  EXPECT_EQ(right.height, FontHost::kLineHeight);
  EXPECT_EQ(loom::text::segment_for_utf8_ix(boxes[0], at, Bias::Left), 0u);
  EXPECT_EQ(loom::text::segment_for_utf8_ix(boxes[0], at, Bias::Right), 1u);
  // Past the box there is no caret.
  EXPECT_FALSE(loom::text::position_from_utf8_ix(boxes[0], 99, wrap, TextAlign::Left, Bias::Left));
}

TEST(LineBoxQueryTest, AlignmentShiftsCaretsAndHits) {
  FontHost host;
  auto boxes = host.layout("abc", std::nullopt).line_boxes;
  float width = boxes[0].state->size.width.value;
  struct Case {
    TextAlign align;
    // For a text 30 wide the offsets would be 0, 85 and 170.
    float offset;
  } cases[] = {{TextAlign::Left, 0}, {TextAlign::Center, (200 - width) / 2}, {TextAlign::Right, 200 - width}};
  for (const auto& c : cases) {
    auto start = loom::text::position_in_boxes(boxes, 0, 200, c.align, Bias::Left).value();
    EXPECT_FLOAT_EQ(start.point.x, c.offset);
    auto end = loom::text::position_in_boxes(boxes, 3, 200, c.align, Bias::Left).value();
    EXPECT_FLOAT_EQ(end.point.x, c.offset + width);
    // Points 50 pixels beyond either side of the text settle on its first and last index.
    EXPECT_EQ(loom::text::utf8_ix_for_point_in_boxes(boxes, {c.offset - 50, 5}, 200, c.align).utf8_ix, 0u);
    EXPECT_EQ(loom::text::utf8_ix_for_point_in_boxes(boxes, {c.offset + width + 50, 5}, 200, c.align).utf8_ix, 3u);
  }
}

TEST(LineBoxQueryTest, HitsFindTheBoxByHeightAndTheNearestBoundary) {
  FontHost host;
  // The line breaks are bytes 2 and 3, so the boxes start at 0, 3 and 4, and the text ends at 6.
  auto boxes = host.layout("ab\n\ncd", std::nullopt).line_boxes;
  ASSERT_EQ(boxes.size(), 3u);
  // The measured caret after the first letter; half a pixel to its left is still nearer to index 1
  // than to 0.
  float a = loom::text::position_in_boxes(boxes, 1, 0, TextAlign::Left, Bias::Left)->point.x;
  struct Case {
    loom::text::CaretPoint point;
    std::size_t ix;
    bool inside;
  } cases[] = {
      {{a - 0.5f, 5}, 1, true},    // nearest the boundary after "a"
      {{500, 5}, 2, false},        // right of the first line: its end
      {{3, 25}, 3, false},         // the empty line
      {{0, 45}, 4, true},          // "cd" starts at 4
      {{500, 900}, 6, false},      // below everything: the last line
      {{-20, -20}, 0, false},      // above and left: the start
  };
  for (const auto& c : cases) {
    auto hit = loom::text::utf8_ix_for_point_in_boxes(boxes, c.point, 0, TextAlign::Left);
    EXPECT_EQ(hit.utf8_ix, c.ix) << c.point.x << "," << c.point.y;
  }
  EXPECT_EQ(loom::text::box_for_utf8_ix(boxes, 2), 0u);  // the line break belongs to its line
  EXPECT_EQ(loom::text::box_for_utf8_ix(boxes, 3), 1u);
  // Index 7 is past the end at 6, so no box holds it.
  EXPECT_EQ(loom::text::box_for_utf8_ix(boxes, 7), std::nullopt);
  // With no boxes at all, a hit still returns index 0.
  EXPECT_EQ(loom::text::utf8_ix_for_point_in_boxes({}, {1, 1}, 0, TextAlign::Left).utf8_ix, 0u);
}

}  // namespace
}  // namespace headless::tests
