/*
 * Runs a whole data grid in a test window and drives it with wheel and mouse input. GridWindow
 * builds the grid anew on each draw but keeps one renderer entity, which is where widths, scroll
 * offsets and visible ranges last between frames. Tests send input, let the frames settle where
 * needed and read a copy of that state. The width rules of a drag are also checked directly,
 * without a window.
 */
#include "headless/components/data_grid/data_grid.h"

#include <gtest/gtest.h>

#include <set>

#include "headless/xinit.h"
#include "loom/tests/view_fixture.h"
#include "loom/text/span.h"
#include "theme/theme.h"

namespace headless::components::data_grid {
namespace {

using loom::app::App;
using loom::components::Div;
using loom::geometry::Length;
using loom::geometry::px;
using loom::style::StyleRefinement;
using loom::tests::ViewWindow;
using loom::window::Window;

Column col(const char* id, float width, bool pinned, bool resizable) {
  Column c;
  c.id = xstd::SharedString(std::string(id));
  c.name = c.id;
  c.default_width = width;
  c.is_pinned = pinned;
  c.is_resizable = resizable;
  return c;
}

// A 400 x 300 grid: "#" pinned (40), "name" (100) and "text" (120)
// resizable, rows of 32 px.
struct GridWindow {
  std::size_t rows;
  // A set, because the same cell is built in many frames. It keeps cells from earlier frames until
  // a test clears it.
  std::set<std::pair<std::size_t, std::string>> cells;
  std::size_t empty_shown = 0;
  ViewWindow view;
  std::optional<loom::app::Entity<DataGridRenderer>> renderer;

  // The build callbacks hold this object's address, so it must stay where it was made. Ends by
  // settling, so each test starts from a grid already drawn.
  explicit GridWindow(std::size_t row_count) : rows(row_count) {
    view.cx.update([](App& app) {
      headless::init(app);
      app.set_global(theme::Theme::create(0, std::nullopt, std::nullopt));
    });
    *view.root = [this](Window&, App& app) {
      // Made on the first draw and reused after that. A new one per frame would lose resized
      // widths and scroll offsets.
      if (!renderer) renderer = app.new_entity<DataGridRenderer>([](auto&) { return DataGridRenderer {}; });
      DataGrid grid(loom::element::ElementId::name("prompts"));
      // A title 20 px tall, centred in the 32 px head row (y 6..26).
      grid.settings().render_head_cell = [](Div cell, const ColumnRenderer&, App&, Window&) {
        cell.children.push_back(loom::tests::swatch(10, 20).into_element());
        return cell;
      };
      grid.settings().render_empty = [this](App&, Window&) {
        ++empty_shown;
        return loom::tests::swatch(10, 10);
      };
      (void)std::move(grid)
          .renderer(*renderer)
          .columns([](App&) {
            return std::vector<Column> {col("#", 40, true, false), col("name", 100, false, true),
                                        col("text", 400, false, true)};
          })
          .row_count([this](App&) { return rows; })
          .render_cell([this](Div cell, std::size_t row, const ColumnRenderer& c, Window&, App&) -> std::optional<Div> {
            cells.insert({row, std::string(c.column.id.view())});
            // The extra width shows that content does not stretch a column.
            cell.children.push_back(loom::tests::swatch(300, 10).into_element());  // wider than any column
            return cell;
          })
          .width_bounds(10, 1200)
          .size(2);
      // The parent gives the grid its fixed 400 x 300 px.
      auto parent = loom::components::div().style([](StyleRefinement& s) {
        s.size.width = Length(px(400));
        s.size.height = Length(px(300));
      });
      parent.children.push_back(std::move(grid).into_element());
      return std::move(parent).into_element();
    };
    settle();
  }
  // Draws three times, running pending tasks after each frame, so that what one frame measures can
  // take effect in the next.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      // Without a request the frame might have nothing to draw.
      view.update([](Window& w, App&) { w.request_redraw(); });
      view.frame();
      view.cx.run_until_parked();
    }
  }
  // Returns a copy, so a caller sees the state at that moment and has to call again after more
  // input. Needs the renderer, which the constructor's first draw has made.
  DataGridRenderer state() {
    DataGridRenderer copy;
    view.cx.update([&](App& app) { copy = renderer->read(app); });
    return copy;
  }
};

TEST(DataGrid, TheDefaultHeadCellShowsTheColumnsTitle) {
  ViewWindow view;
  ColumnRenderer column;
  column.column = col("name", 100, false, true);
  column.column.name = xstd::SharedString(std::string("Name"));
  view.update([&](Window& window, App& app) {
    // Calls the default callback directly, so no grid is needed around it.
    Div cell = DataGridSettings::defaults().render_head_cell(loom::components::div(), column, app, window);
    ASSERT_EQ(cell.children.size(), 1u);
    const auto* title = cell.children[0].downcast<loom::text::Span>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text().view(), "Name");
  });
}

TEST(DataGrid, RowsAndColumnsInViewOnly) {
  GridWindow t(10000);
  auto s = t.state();
  // 300 less the 32 px head leaves 268, which is 8.4 rows. The ninth is partly in view and counts,
  // and the end of the range is exclusive.
  EXPECT_EQ(s.visible_rows, (uniform_list::IndexRange {0, 9}));  // 268 px of 32 px rows
  ASSERT_EQ(s.columns.size(), 3u);
  // The first unpinned column begins where the 40 px pinned one ends.
  EXPECT_EQ(s.columns[1].bounds.origin.x.value, 40);
  EXPECT_EQ(s.columns[1].bounds.size.width.value, 100);
  EXPECT_TRUE(t.cells.contains({0, "#"}));
  EXPECT_TRUE(t.cells.contains({8, "text"}));
  EXPECT_FALSE(t.cells.contains({20, "name"}));
  EXPECT_EQ(t.empty_shown, 0u);
}

TEST(DataGrid, TheWheelScrollsRowsDownAndColumnsSideways) {
  GridWindow t(10000);
  // 3200 px over 32 px rows is exactly 100 rows, so the range moves from 0..9 to 100..109.
  t.view.wheel(200, 150, 0, -3200);
  t.settle();
  EXPECT_EQ(t.state().visible_rows, (uniform_list::IndexRange {100, 109}));
  t.cells.clear();
  // The columns add up to 540 px in a 400 px grid, which leaves enough room to move 30 px
  // sideways.
  t.view.wheel(200, 150, -30, 0);
  t.settle();
  EXPECT_EQ(t.state().horizontal_scroll_handle.offset().x.value, -30);
}

TEST(DataGrid, DraggingAHeadHandleResizesTheColumn) {
  GridWindow t(100);
  // The "name" head cell spans x 40..140; its handle x 134..137.
  t.view.move_to(135, 10);
  t.view.press(135, 10);
  // The press alone resizes nothing; the moves with the button held do. Only the width after the
  // second move is checked.
  t.view.input(loom::window::MouseMoveEvent {{px(141), px(10)}, loom::window::MouseButton::Left, {}});
  t.view.input(loom::window::MouseMoveEvent {{px(240), px(10)}, loom::window::MouseButton::Left, {}});
  // 240 less the column's left edge at 40 less 3 gives 197.
  EXPECT_EQ(t.state().columns[1].width, 197);
  // The pointer is now left of the column, so the sum is negative and the lower bound of 10
  // applies.
  t.view.input(loom::window::MouseMoveEvent {{px(0), px(10)}, loom::window::MouseButton::Left, {}});
  EXPECT_EQ(t.state().columns[1].width, 10);  // the floor
  t.view.release(0, 10);
  // These frames hand the grid the same column list again, with 100 as the default, and the
  // dragged width must survive that.
  t.settle();
  // Kept across frames, matched by position.
  EXPECT_EQ(t.state().columns[1].width, 10);
}

TEST(DataGrid, NoRowsShowTheEmptyContent) {
  GridWindow t(0);
  // Not an exact count, as the content is built again in each of the settling frames.
  EXPECT_GT(t.empty_shown, 0u);
  EXPECT_TRUE(t.cells.empty());
  EXPECT_EQ(t.state().columns.size(), 3u);  // the head is still there
}

TEST(DataGrid, ResizeWidthRules) {
  ColumnResizeDrag drag {{}, {}};
  drag.column.column.is_resizable = true;
  drag.column.bounds.origin.x = px(100);
  drag.column.width = 197;
  // 300 - 100 - 3 is 197, the width the column already has, so there is nothing to report.
  EXPECT_EQ(column_resize_width(drag, 300, 10, 1200), std::nullopt);  // no change
  EXPECT_EQ(column_resize_width(drag, 301, 10, 1200), 198);
  // NaN equals nothing, so the same pointer that gave nullopt above now counts as a change.
  drag.column.width = NAN;
  EXPECT_EQ(column_resize_width(drag, 300, 10, 1200), 197);
  // A fixed column gives nullopt even where the pointer would mean a new width.
  drag.column.column.is_resizable = false;
  EXPECT_EQ(column_resize_width(drag, 301, 10, 1200), std::nullopt);
}

TEST(DataGridDeathTest, WidthBoundsTheWrongWayRoundStop) {
  ColumnResizeDrag drag {{}, {}};
  // Made resizable because a fixed column gives nullopt anyway, as the test above shows.
  drag.column.column.is_resizable = true;
  EXPECT_DEATH((void)column_resize_width(drag, 300, 1200, 10), "assertion failed: min <= max");
}

}  // namespace
}  // namespace headless::components::data_grid
