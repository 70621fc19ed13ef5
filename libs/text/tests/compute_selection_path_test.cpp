#include "text/text_selection/compute_selection_path.h"

#include <gtest/gtest.h>

#include <cmath>

namespace text::text_selection {
namespace {

using Kind = PathCommand::Kind;

// Rows of 20 px from y 0, each starting at x 0 unless given.
TextSelectionState selection(TextPosition start, TextPosition end, std::vector<SelectionRow> rows,
                             loom::style::TextAlign align = loom::style::TextAlign::Left) {
  TextSelectionState state;
  state.range = SelectionRange {start, end};
  state.selection_rows = std::move(rows);
  state.text_align = align;
  return state;
}

std::vector<PathPoint> corners(const std::vector<PathCommand>& path) {
  std::vector<PathPoint> out;
  for (const auto& c : path) {
    if (c.kind != Kind::Close) out.push_back(c.to);
  }
  return out;
}

TEST(ComputeSelectionPathTest, RectanglesFollowTheTableOfEdges) {
  struct Case {
    const char* name;
    TextSelectionState state;
    std::vector<Rect> rects;
  } cases[] = {
      {"inside one row", selection({2, 10, 0, 20}, {5, 40, 0, 20}, {{100, 20, 0, 0}}), {{10, 0, 40, 20}}},
      {"three rows",
       selection({2, 30, 0, 20}, {20, 50, 40, 20}, {{100, 20, 0, 0}, {80, 20, 0, 20}, {90, 20, 0, 40}}),
       {{30, 0, 100, 20}, {0, 20, 80, 40}, {0, 40, 50, 60}}},
      {"empty middle line",
       selection({2, 30, 0, 20}, {20, 50, 40, 20}, {{100, 20, 0, 0}, {0, 20, 0, 20}, {90, 20, 0, 40}}),
       {{30, 0, 100, 20}, {0, 20, 6, 40}, {0, 40, 50, 60}}},
      {"ends at a row's start", selection({2, 30, 0, 20}, {10, 0, 20, 20}, {{100, 20, 0, 0}, {90, 20, 0, 20}}),
       {{30, 0, 100, 20}, {0, 20, 6, 40}}},
      {"right aligned stub",
       selection({2, 130, 0, 20}, {20, 170, 40, 20}, {{100, 20, 100, 0}, {0, 20, 200, 20}, {50, 20, 150, 40}},
                 loom::style::TextAlign::Right),
       {{130, 0, 200, 20}, {194, 20, 200, 40}, {150, 40, 170, 60}}},
  };
  for (const auto& c : cases) EXPECT_EQ(selection_rectangles(c.state), c.rects) << c.name;
}

TEST(ComputeSelectionPathTest, GroupsSplitWhereRectanglesDoNotTouch) {
  struct Case {
    const char* name;
    std::vector<Rect> rects;
    std::vector<std::size_t> sizes;
  } cases[] = {
      {"touching rows", {{30, 0, 100, 20}, {0, 20, 80, 40}}, {2}},
      {"(a) two pieces on one row", {{0, 0, 10, 20}, {20, 0, 30, 20}}, {1, 1}},
      {"(b) left of the previous", {{90, 0, 100, 20}, {0, 20, 50, 40}}, {1, 1}},
      {"(c) a gap above", {{0, 0, 10, 20}, {0, 30, 10, 50}}, {1, 1}},
  };
  for (const auto& c : cases) {
    std::vector<std::size_t> sizes;
    for (const auto& g : group_rectangles(c.rects)) sizes.push_back(g.size());
    EXPECT_EQ(sizes, c.sizes) << c.name;
  }
}

TEST(ComputeSelectionPathTest, OutlineOfThreeRowsStepsOnBothSides) {
  std::vector<Rect> group = {{30, 0, 100, 20}, {0, 20, 80, 40}, {0, 40, 50, 60}};
  std::vector<PathPoint> expected = {{65, 0},  {100, 0}, {100, 20}, {80, 20}, {80, 40}, {50, 40}, {50, 60},
                                     {0, 60},  {0, 40},  {0, 20},   {30, 20}, {30, 0}};
  EXPECT_EQ(group_outline(group), expected);
}

TEST(ComputeSelectionPathTest, OneRowIsOneRoundedRectangleOfQuarterArcs) {
  auto path = compute_selection_path(selection({2, 10, 0, 20}, {5, 40, 0, 20}, {{100, 20, 0, 0}}));
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front().kind, Kind::MoveTo);
  EXPECT_EQ(path.front().to, (PathPoint {25, 0}));
  EXPECT_EQ(path.back().kind, Kind::Close);
  int quads = 0;
  for (const auto& c : path) quads += c.kind == Kind::QuadTo;
  EXPECT_EQ(quads, 8);  // four corners, two 45-degree segments each
  // The top-right corner: a line to 3 px before it, an arc to 3 px below.
  auto it = std::find_if(path.begin(), path.end(), [](const PathCommand& c) { return c.kind == Kind::QuadTo; });
  ASSERT_NE(it, path.begin());
  EXPECT_EQ((it - 1)->to, (PathPoint {37, 0}));
  EXPECT_NEAR((it + 1)->to.x, 40, 1e-4);
  EXPECT_NEAR((it + 1)->to.y, 3, 1e-4);
  // The middle of the arc lies on the circle around (37, 3).
  EXPECT_NEAR(std::hypot(it->to.x - 37, it->to.y - 3), 3, 1e-4);
  // Each control point is where the end tangents meet: as far from the
  // centre as r / cos(22.5 degrees).
  EXPECT_NEAR(std::hypot(it->control.x - 37, it->control.y - 3), 3 / std::cos(0.3926991f), 1e-3);
}

TEST(ComputeSelectionPathTest, SmallRectanglesTakeHalfTheirEdgeAsRadius) {
  // 4 px wide: the top edge from its middle is 2 px, so the radius is 1.
  auto path = rounded_outline(group_outline({{0, 0, 4, 20}}));
  ASSERT_GE(path.size(), 3u);
  EXPECT_EQ(path[1].kind, Kind::LineTo);
  EXPECT_EQ(path[1].to, (PathPoint {3, 0}));
}

TEST(ComputeSelectionPathTest, SeparateShapesAreSeparateSubPaths) {
  // From the end of row 1 to a point in row 2 left of row 1's start (4b).
  auto path = compute_selection_path(selection({2, 90, 0, 20}, {8, 40, 20, 20}, {{100, 20, 0, 0}, {100, 20, 0, 20}}));
  int moves = 0;
  int closes = 0;
  for (const auto& c : path) {
    moves += c.kind == Kind::MoveTo;
    closes += c.kind == Kind::Close;
  }
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(closes, 2);
}

TEST(ComputeSelectionPathTest, NothingWithoutARangeOrForAnEmptyOne) {
  TextSelectionState none;
  EXPECT_TRUE(compute_selection_path(none).empty());
  EXPECT_TRUE(compute_selection_path(selection({3, 10, 0, 20}, {3, 10, 0, 20}, {{100, 20, 0, 0}})).empty());
}

TEST(ComputeSelectionPathTest, StraightContinuationsAreLines) {
  // Rows of equal left edge: the left side runs straight through the joint.
  auto path = rounded_outline(group_outline({{0, 0, 50, 20}, {0, 20, 50, 40}}));
  auto points = corners(path);
  EXPECT_NE(std::find(points.begin(), points.end(), PathPoint {0, 20}), points.end());
  EXPECT_NE(std::find(points.begin(), points.end(), PathPoint {50, 20}), points.end());
}

}  // namespace
}  // namespace text::text_selection
