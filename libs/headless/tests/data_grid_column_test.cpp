/*
 * Checks the grid's column bookkeeping without drawing a grid: matching new columns to old
 * entries, the stored visible range, the resize arithmetic and the choice of cells for a row. Most
 * tests call free functions on a plain vector of entries. The last one puts the entries in a
 * renderer entity and collects what the cell builder is asked for.
 */
#include "headless/components/data_grid/column.h"

#include <gtest/gtest.h>

#include <limits>

#include "headless/components/data_grid/row.h"
#include "loom-testing/test_app_context.h"

namespace headless::components::data_grid {
namespace {

using loom::app::App;

// The name repeats the id, since these tests tell columns apart by id alone.
Column column(const char* id, float width, bool pinned = false, bool resizable = true) {
  Column c;
  c.id = xstd::SharedString(std::string(id));
  c.name = xstd::SharedString(std::string(id));
  c.default_width = width;
  c.is_pinned = pinned;
  c.is_resizable = resizable;
  return c;
}

TEST(DataGridColumns, MatchedByPositionKeepingTheirWidths) {
  std::vector<ColumnRenderer> entries;
  rebuild_columns(entries, {column("pin", 40, true), column("a", 100), column("b", 120)});
  ASSERT_EQ(entries.size(), 3u);
  // Pinned columns have no index among the unpinned ones, so "a" becomes 0 and "b" becomes 1,
  // while column.ix counts them all and is 2 for "b".
  EXPECT_EQ(entries[0].non_pinned_ix, std::nullopt);
  EXPECT_EQ(entries[1].non_pinned_ix, 0u);
  EXPECT_EQ(entries[2].non_pinned_ix, 1u);
  EXPECT_EQ(entries[2].column.ix, 2u);
  entries[1].width = 250;  // resized
  entries[1].bounds = {{Pixels(40), Pixels(0)}, {Pixels(250), Pixels(32)}};
  // Same length, other ids: the widths stay with the positions.
  rebuild_columns(entries, {column("x", 40, true), column("y", 100), column("z", 120), column("new", 80, true)});
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1].column.id.view(), "y");
  // The new list asks for 100, but the entry at this position already has a width, and that one
  // wins.
  EXPECT_EQ(entries[1].width, 250);
  EXPECT_EQ(entries[1].bounds.size.width.value, 250);
  // Position 3 had no entry before, so it starts at its default width.
  EXPECT_EQ(entries[3].width, 80);
  EXPECT_EQ(entries[3].non_pinned_ix, std::nullopt);
  // 40 + 80: the widths of the two pinned columns.
  EXPECT_EQ(pinned_width(entries), 120);
  // Fewer columns drop the tail.
  rebuild_columns(entries, {column("x", 40), column("y", 100)});
  ASSERT_EQ(entries.size(), 2u);
  // Pinning follows the new list: position 0 was pinned before and now counts as the first
  // unpinned column.
  EXPECT_EQ(entries[0].non_pinned_ix, 0u);
  EXPECT_EQ(pinned_width(entries), 0);
  EXPECT_EQ(unpinned_sizes(entries).size(), 2u);
}

TEST(DataGridColumns, AllPinnedGivesNoUnpinnedSizes) {
  std::vector<ColumnRenderer> entries;
  rebuild_columns(entries, {column("a", 40, true), column("b", 60, true)});
  EXPECT_TRUE(unpinned_sizes(entries).empty());
  // With nothing unpinned, even index 0 finds no column, so callers have to expect null.
  EXPECT_EQ(unpinned_column(entries, 0), nullptr);
  EXPECT_EQ(pinned_width(entries), 100);
}

TEST(DataGridColumns, VisibleRangeStoredOnlyWhenWideAndChanged) {
  struct Case {
    IndexRange range;
    bool stored;
  };
  // Carried from case to case, so their order matters: the second {3, 6} is refused only because
  // the first was stored.
  IndexRange stored {0, 5};
  // Ranges of none or one column are refused; two columns, as in {0, 2}, are enough.
  const Case cases[] = {{{3, 3}, false}, {{3, 4}, false}, {{3, 6}, true}, {{3, 6}, false}, {{0, 2}, true}};
  for (const auto& c : cases) {
    // Packs the range into one number for the failure message: 3 to 6 reads as 306.
    SCOPED_TRACE(c.range.start * 100 + c.range.end);
    IndexRange before = stored;
    EXPECT_EQ(update_visible_range(stored, c.range), c.stored);
    EXPECT_EQ(stored, c.stored ? c.range : before);
  }
}

TEST(DataGridColumns, PointerToColumnWidth) {
  struct Case {
    float pointer;
    float expected;
  };
  // Head at x 100, bounds [10, 1200].
  const Case cases[] = {{300, 197}, {300.7f, 197}, {50, 10}, {5000, 1200}, {113, 10}, {114, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointer);
    EXPECT_EQ(resized_column_width(c.pointer, 100, 10, 1200), c.expected);
  }
  // NaN has no usable width and gives nullopt, while infinity is simply held to the upper bound.
  EXPECT_EQ(resized_column_width(std::numeric_limits<float>::quiet_NaN(), 100, 10, 1200), std::nullopt);
  EXPECT_EQ(resized_column_width(std::numeric_limits<float>::infinity(), 100, 10, 1200), 1200);
}

TEST(DataGridColumnsDeathTest, BoundsTheWrongWayRoundStop) {
  EXPECT_DEATH((void)resized_column_width(300, 100, 50, 10), "assertion failed: min <= max");
}

TEST(DataGridColumns, AutoScrollAndRowHeights) {
  // Grid x 0..500.
  EXPECT_EQ(resize_auto_scroll(-5, 0, 500, 15), 1);
  // Being outside the grid is not enough: the last argument must also lie near the same edge. On
  // the left 15 passes and 40 does not; on the right 490 passes and 400 does not.
  EXPECT_EQ(resize_auto_scroll(-5, 0, 500, 40), 0);
  EXPECT_EQ(resize_auto_scroll(505, 0, 500, 490), -1);
  EXPECT_EQ(resize_auto_scroll(505, 0, 500, 400), 0);
  EXPECT_EQ(resize_auto_scroll(250, 0, 500, 490), 0);
  EXPECT_EQ(row_height(0), 26);
  EXPECT_EQ(row_height(1), 30);
  EXPECT_EQ(row_height(2), 32);
  EXPECT_EQ(row_height(3), 40);
  // Sizes above 3 share the height of size 3.
  EXPECT_EQ(row_height(9), 40);
}

TEST(DataGridRow, CellsForTheVisibleUnpinnedColumns) {
  loom_testing::TestAppContext cx;
  cx.update([](App& app) {
    auto renderer = app.new_entity<DataGridRenderer>([](auto&) { return DataGridRenderer {}; });
    app.update_entity(renderer, [](DataGridRenderer& r, auto&) {
      rebuild_columns(r.columns, {column("pin", 40, true), column("a", 100), column("b", 120), column("c", 80)});
    });
    loom::window::Window window(loom::window::AnyWindowHandle {});
    std::vector<std::string> built;
    // Records each request as "row:id", so the test sees which columns were asked for and in what
    // order.
    CellBuilder builder = [&](loom::components::Div div, std::size_t row, const ColumnRenderer& c, loom::window::Window&,
                              App&) -> std::optional<loom::components::Div> {
      built.push_back(std::to_string(row) + ":" + std::string(c.column.id.view()));
      EXPECT_EQ(div.interactivity.base_style->size.width, loom::geometry::Length(Pixels(c.width)));
      EXPECT_EQ(div.interactivity.base_style->overflow.x, loom::style::Overflow::Hidden);
      // Refusing one column shows that a nullopt leaves the cell out without stopping the ones
      // after it.
      if (c.column.id.view() == "b") return std::nullopt;
      return div;
    };
    // The range counts unpinned columns only, so 0 to 3 means a, b and c and skips "pin".
    auto cells = visible_column_cells(renderer, {0, 3}, 7, std::nullopt, builder, window, app);
    EXPECT_EQ(cells.size(), 2u);  // "b" answered none
    EXPECT_EQ(built, (std::vector<std::string> {"7:a", "7:b", "7:c"}));
    EXPECT_EQ(renderer.read(app).visible_columns, (IndexRange {0, 3}));
    (void)visible_column_cells(renderer, {1, 2}, 7, std::nullopt, builder, window, app);
    // A range of a single column still builds its cell but does not replace the stored range.
    EXPECT_EQ(renderer.read(app).visible_columns, (IndexRange {0, 3}));  // a measurement

    // The one-column call above added to the list as well.
    built.clear();
    auto pinned = pinned_cells(renderer, 2, std::nullopt, builder, window, app);
    EXPECT_EQ(pinned.size(), 1u);
    EXPECT_EQ(built, (std::vector<std::string> {"2:pin"}));
  });
}

}  // namespace
}  // namespace headless::components::data_grid
