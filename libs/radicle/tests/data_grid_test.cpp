/*
 * Draws data grids in the Radicle look and reads the painted scene back to check lines, cells and
 * log messages. A shared builder makes a grid of fixed size from columns, a row count and a cell
 * callback; one test fills it with swatches to check the rules and frame, another with real cells
 * to check alignment, glyph counts and colours. Both install a theme as an app global before
 * drawing and run extra frames so that the layout settles. The last test calls the cell functions
 * without a window and inspects the captured log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "headless/components/data_grid/data_grid.h"
#include "headless/tests/kit_scene.h"
#include "headless/tests/rich_text_window.h"
#include "headless/xinit.h"
#include "loom/tests/view_fixture.h"
#include "radicle/components/data_grid/cell.h"
#include "radicle/components/data_grid/data_grid.h"
#include "xlog/xlog.h"

namespace radicle::components::data_grid {
namespace {

using loom::app::App;
using loom::components::Div;
using loom::window::Window;
namespace hg = headless::components::data_grid;
using Bounds = loom::geometry::Bounds<loom::geometry::Pixels>;

hg::Column column(const char* id, float width, hg::ValueType type = hg::ValueType::Unknown,
                  hg::ColumnType kind = hg::ColumnType::Value) {
  hg::Column c;
  c.id = xstd::SharedString::from_static(id);
  c.name = c.id;
  c.default_width = width;
  c.value_type = type;
  c.column_type = kind;
  return c;
}

using HeadCell = decltype(hg::DataGridSettings::render_head_cell);

// A 400 × 300 grid in the Radicle look of row height 32 px.
std::function<loom::element::AnyElement(Window&, App&)> grid(std::uint8_t tone, std::vector<hg::Column> columns,
                                                             std::size_t rows, hg::CellBuilder cells,
                                                             HeadCell head = {}) {
  // Captures by copy because the returned function runs on later frames, long after the arguments
  // of grid() are gone. Each call builds a new grid and reads the theme global, so a theme must be
  // set before the first draw.
  return [=](Window&, App& app) {
    hg::DataGrid g(loom::element::ElementId::name("prompts"));
    radicle_data_grid_styles(g.settings(), tone, theme::ColorRole::Muted, app.global<theme::Theme>());
    // Set after the Radicle styles have written to the same settings, so the caller's head
    // renderer is the one that stays. An empty head leaves the settings as the styles made them.
    if (head) g.settings().render_head_cell = head;
    (void)std::move(g)
        .columns([columns](App&) { return columns; })
        .row_count([rows](App&) { return rows; })
        .render_cell(cells)
        .size(2);
    auto parent = loom::components::div().style([](loom::style::StyleRefinement& s) {
      s.size.width = loom::geometry::Length(kit_scene::px(400));
      s.size.height = loom::geometry::Length(kit_scene::px(300));
    });
    parent.children.push_back(std::move(g).into_element());
    return std::move(parent).into_element();
  };
}

// Two columns and three rows of swatches.
std::function<loom::element::AnyElement(Window&, App&)> swatch_grid(std::uint8_t tone) {
  // Cells and heads hold plain swatches and no text, so the line test depends on quads and shadows
  // and not on fonts.
  return grid(
      tone, { column("name", 100), column("text", 200) }, 3,
      [](Div cell, std::size_t, const hg::ColumnRenderer&, Window&, App&) -> std::optional<Div> {
        cell.children.push_back(loom::tests::swatch(10, 10).into_element());
        return cell;
      },
      [](Div cell, const hg::ColumnRenderer&, App&, Window&) {
        cell.children.push_back(loom::tests::swatch(10, 10).into_element());
        return cell;
      });
}

TEST(RadicleDataGrid, LinesTakeTheToneStepOfTheRoleScale) {
  for (const bool dark : { false, true }) {
    // Tone 7 stands for a value outside the usual ones and must give the same lines as tone 1.
    for (const std::uint8_t tone : { 0, 1, 7 }) {
      const std::string name = std::string(dark ? "dark" : "light") + " tone " + std::to_string(tone);
      theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
      t.change_mode(dark);
      const auto& muted = theme::scale_for_color(t.scales, theme::ScaleColor::ByRole, theme::ColorRole::Muted);
      // Tone 0 expects alpha step 5, the other two tones step 7. Both this colour and the head
      // fill are copied out here because the theme is moved into the app below, after which muted
      // must not be read.
      const auto line = muted.alpha_step(tone == 0 ? 5 : 7);
      const auto head = theme::gray_scale(t.scales).step(2);
      loom::tests::ViewWindow view;
      view.cx.update([&](App& app) {
        headless::init(app);
        app.set_global(std::move(t));
      });
      *view.root = swatch_grid(tone);
      // The grid needs more than one frame to settle. Each pass forces a redraw, draws, and then
      // lets queued work finish, so that the next frame sees its results.
      for (int i = 0; i < 3; ++i) {
        view.update([](Window& win, App&) { win.request_redraw(); });
        view.frame();
        view.cx.run_until_parked();
      }
      struct {
        loom::tests::ViewWindow& v;
        const loom::scene::Scene& scene() { return v.platform_window().last_scene(); }
      } w { view };
      // These point into the window's last scene, so no frame may be drawn between finding the
      // quads and checking them.
      const loom::scene::Quad* frame = nullptr;
      const loom::scene::Quad* head_row = nullptr;
      std::size_t ruled_cells = 0;
      // Quads carry no names, so they are told apart by border widths: 1 px on all four sides is
      // the outer frame, no border with the head fill is the head row, and a right border alone is
      // a cell. For the frame and the head row the last match wins.
      for (const auto& q : w.scene().quads()) {
        const auto& b = q.border_widths;
        if (b.top.value == 1 && b.right.value == 1 && b.bottom.value == 1 && b.left.value == 1) frame = &q;
        if (b.top.value == 0 && b.right.value == 0 && b.bottom.value == 0 && b.left.value == 0 && q.fill.color == head) {
          head_row = &q;
        }
        if (b.right.value == 1 && b.left.value == 0 && b.top.value == 0 && b.bottom.value == 0) {
          EXPECT_EQ(q.border_color, line) << name;
          ++ruled_cells;
        }
      }
      ASSERT_NE(frame, nullptr) << name;
      EXPECT_EQ(frame->border_color, line) << name;
      EXPECT_FLOAT_EQ(frame->corner_radii.top_left.value, 8) << name;
      ASSERT_NE(head_row, nullptr) << name;
      // Two head cells and two cells in each of three rows.
      EXPECT_EQ(ruled_cells, 8u) << name;
      // The head row and each row: a 1 px line along the bottom, inset.
      std::size_t lines = 0;
      bool head_line = false;
      for (const auto& s : w.scene().shadows()) {
        if (s.color != line) continue;
        EXPECT_EQ(s.inset, 1u) << name;
        // An inset shadow shifted up by 1 px leaves a 1 px strip uncovered at the bottom of its
        // element, and that strip is the row line.
        EXPECT_FLOAT_EQ(s.bounds.origin.y.value, s.element_bounds.origin.y.value - 1) << name;
        // The line is tied to the head row by comparing bounds, so a line count of 4 made up of
        // body rows alone would still fail.
        head_line = head_line || s.element_bounds == head_row->bounds;
        ++lines;
      }
      EXPECT_TRUE(head_line) << name;
      EXPECT_EQ(lines, 4u) << name;
    }
  }
}

// The prompt table's shape: an index column, then a number, a text and a
// boolean column.
std::vector<hg::Column> columns() {
  return { column("ix", 60, hg::ValueType::Unknown, hg::ColumnType::Index), column("uses", 100, hg::ValueType::I64),
           column("title", 150, hg::ValueType::Text), column("pinned", 80, hg::ValueType::Boolean) };
}

struct Row {
  std::int64_t uses;
  const char* title;
  bool pinned;
};
// The rows are picked to differ in every column: two digits against one, a title with a line break
// against one without, and true against false.
const Row kRows[] = { { 42, "top line\nsecond", true }, { 7, "plain", false } };

// The row must be below the number of entries in kRows, as it is not checked here. Column 0 has no
// value and gives nullopt.
std::optional<CellValue> value_of(std::size_t row, std::size_t col) {
  const Row& r = kRows[row];
  switch (col) {
    case 1: return CellValue { r.uses };
    case 2: return CellValue { xstd::SharedString::from_static(r.title) };
    case 3: return CellValue { r.pinned };
    default: return std::nullopt;
  }
}

// The prompt table in the Radicle look, its cells the kit's.
std::function<loom::element::AnyElement(Window&, App&)> prompt_grid() {
  return grid(0, columns(), std::size(kRows),
              [](Div cell, std::size_t row, const hg::ColumnRenderer& c, Window&, App&) -> std::optional<Div> {
                // Index cells are chosen by column type before any value lookup, since their text
                // comes from the row number and not from kRows.
                if (c.column.column_type == hg::ColumnType::Index) return data_grid_ix_cell(std::move(cell), row);
                return data_grid_cell(std::move(cell), row, c.column, value_of(row, c.column.ix));
              });
}

// Edges count as inside, so a point on a border shared by two cells belongs to both.
bool inside(const Bounds& outer, float x, float y) {
  return x >= outer.origin.x.value && x <= outer.origin.x.value + outer.size.width.value && y >= outer.origin.y.value &&
         y <= outer.origin.y.value + outer.size.height.value;
}

// What one body cell painted: its glyphs' horizontal extent, their count
// and colours, and the quads inside it.
struct CellPaint {
  Bounds bounds;
  std::size_t glyphs { 0 };
  float glyph_left { 1e9f };
  float glyph_right { -1e9f };
  std::vector<color::Hsla> glyph_colors;
  std::vector<const loom::scene::Quad*> quads;
};

// The body cells, row by row, found as the ruled boxes below the head row.
std::vector<std::vector<CellPaint>> body_cells(const loom::scene::Scene& scene, color::Hsla line) {
  // Keyed by the top edge, so the map yields rows from top to bottom. Cells share a row only if
  // their y values are exactly equal.
  std::map<float, std::vector<CellPaint>> rows;
  for (const auto& q : scene.quads()) {
    const auto& b = q.border_widths;
    if (b.right.value == 1 && b.left.value == 0 && b.top.value == 0 && b.bottom.value == 0 && q.border_color == line) {
      CellPaint cell;
      cell.bounds = q.bounds;
      rows[q.bounds.origin.y.value].push_back(std::move(cell));
    }
  }
  std::vector<std::vector<CellPaint>> out;
  bool head = true;
  for (auto& [y, cells] : rows) {
    if (head) {  // the head cells come first, from the top
      head = false;
      continue;
    }
    // Sorting by x makes the index in a row equal the column position, whatever order the quads
    // were painted in.
    std::sort(cells.begin(), cells.end(),
              [](const CellPaint& a, const CellPaint& b) { return a.bounds.origin.x.value < b.bounds.origin.x.value; });
    out.push_back(std::move(cells));
  }
  for (auto& row : out) {
    for (auto& cell : row) {
      for (const auto& s : scene.monochrome_sprites()) {
        const float x = s.bounds.origin.x.value;
        const float right = x + s.bounds.size.width.value;
        // Tests the centre of the glyph and not its corners, so one that overhangs the cell edge
        // slightly is still counted.
        if (!inside(cell.bounds, x + s.bounds.size.width.value / 2, s.bounds.origin.y.value + s.bounds.size.height.value / 2)) {
          continue;
        }
        ++cell.glyphs;
        cell.glyph_left = std::min(cell.glyph_left, x);
        cell.glyph_right = std::max(cell.glyph_right, right);
        cell.glyph_colors.push_back(s.color);
      }
      for (const auto& q : scene.quads()) {
        // Skips the cell's own box by its bounds. Only the origin is tested, so a neighbour that
        // starts exactly on the edge is collected too; callers must pick by size.
        if (q.bounds != cell.bounds && inside(cell.bounds, q.bounds.origin.x.value, q.bounds.origin.y.value)) {
          cell.quads.push_back(&q);
        }
      }
    }
  }
  return out;
}

TEST(RadicleDataGridCell, TheKitsCellsPaintInTheGridInBothModes) {
  for (const bool dark : { false, true }) {
    const std::string mode = dark ? "dark" : "light";
    theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
    t.change_mode(dark);
    // All values up to the box side are read here because the theme is moved into the app global
    // below.
    const auto line = radicle_data_grid_line_color(0, theme::ColorRole::Muted, t);
    const auto text = theme::gray_scale(t.scales).step(12);
    const auto checked = 
        theme::scale_for_color(t.scales, theme::ScaleColor::ByRole, theme::ColorRole::Primary).indicator;
    const auto unchecked = theme::page_surface(dark);
    const float pad = t.space[2];
    const float box = t.space[3];

    headless::tests::RichTextWindow view;
    view.update([&](Window&, App& app) {
      headless::init(app);
      app.set_global(std::move(t));
    });
    view.draw(prompt_grid());
    // The grid measures its head cells before it lays out the rows.
    for (int i = 0; i < 3; ++i) {
      view.update([](Window& win, App&) { win.request_redraw(); });
      view.frame();
      view.cx.run_until_parked();
    }
    const auto rows = body_cells(view.platform_window().last_scene(), line);
    // Two rows, not three, as body_cells() drops the head row.
    ASSERT_EQ(rows.size(), 2u) << mode;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const std::string name = mode + " row " + std::to_string(r);
      const auto& cells = rows[r];
      ASSERT_EQ(cells.size(), 4u) << name;
      // Every glyph takes the row's text colour.
      for (const auto& cell : cells) {
        for (const auto& c : cell.glyph_colors) EXPECT_EQ(c, text) << name;
      }
      // The index ("1", "2") and the number sit at the right padding; the
      // text starts at the left one.
      for (const std::size_t col : { 0u, 1u }) {
        const auto& cell = cells[col];
        // The right edge of the content is the cell's edge less its 1 px rule and the padding. For
        // the 60 px index column that is x + 59 - pad.
        const float right = cell.bounds.origin.x.value + cell.bounds.size.width.value - 1 - pad;
        ASSERT_GT(cell.glyphs, 0u) << name << " column " << col;
        // The tolerance is needed because a glyph's bitmap rarely fills its advance width exactly.
        EXPECT_NEAR(cell.glyph_right, right, 2.5f) << name << " column " << col;
        // Rules out left alignment: text starting at the left padding would fail this.
        EXPECT_GT(cell.glyph_left, cell.bounds.origin.x.value + pad + 10) << name << " column " << col;
      }
      EXPECT_EQ(cells[0].glyphs, 1u) << name;
      // 42 paints two glyphs and 7 paints one.
      EXPECT_EQ(cells[1].glyphs, r == 0 ? 2u : 1u) << name;
      EXPECT_NEAR(cells[2].glyph_left, cells[2].bounds.origin.x.value + pad, 2.5f) << name;
      // "top line…": the text up to the break and the mark; "plain".
      EXPECT_EQ(cells[2].glyphs, r == 0 ? std::string("topline").size() + 1 : std::string("plain").size()) << name;
      // The boolean: a Radicle checkbox box, checked for true.
      const loom::scene::Quad* check = nullptr;
      // The checkbox is recognised by its side, the theme's space entry 3, compared exactly in
      // both directions.
      for (const auto* q : cells[3].quads) {
        if (q->bounds.size.width.value == box && q->bounds.size.height.value == box) check = q;
      }
      ASSERT_NE(check, nullptr) << name;
      EXPECT_EQ(check->fill.color, kRows[r].pinned ? checked : unchecked) << name;
      // No sprite is expected even in the true row, so the fill colour is what tells the two
      // states apart.
      EXPECT_EQ(cells[3].glyphs, 0u) << name;
    }
  }
}

TEST(RadicleDataGridCell, CellsLogUnderTheKitsCellModule) {
  // Opened before the first cell is built, so that it is in place when the messages are logged.
  xlog::ScopedCapture capture;
  (void)data_grid_ix_cell(loom::components::div(), 4);
  (void)data_grid_cell(loom::components::div(), 7, column("n", 10, hg::ValueType::F64), CellValue { 2.5 });
  (void)data_grid_cell(loom::components::div(), 7, column("d", 10, hg::ValueType::Date), std::nullopt);
  hg::Column date = column("d", 10, hg::ValueType::Timestamptz);
  // The other columns keep the default index and log column_ix=0. Setting 3 here shows that the
  // logged number comes from the column.
  date.ix = 3;
  (void)data_grid_cell(loom::components::div(), 1, date, CellValue { xstd::SharedString("2026-12-15") });
  const std::string module = "radicle::components::data_grid::cell::xcomponents::";
  EXPECT_TRUE(capture.contains(module + "data_grid_ix_cell", "render_ix_cell, row_ix=4"));
  EXPECT_TRUE(capture.contains(module + "data_grid_cell", "cell, row_ix=7, column_ix=0, value=Some(2.5)"));
  // The F64 value logs twice: once from the general cell function and once from the number cell it
  // hands over to. The Timestamptz column reaches the date-time cell in the same way.
  EXPECT_TRUE(capture.contains(module + "data_grid_number_cell", "render_number_cell, row_ix=7, column_ix=0"));
  EXPECT_TRUE(capture.contains(module + "data_grid_cell", "cell, row_ix=7, column_ix=0, value=None"));
  EXPECT_TRUE(capture.contains(module + "data_grid_date_time_cell", "render_date_time_cell, row_ix=1, column_ix=3"));
  // The same message must not appear under this other module prefix.
  EXPECT_FALSE(capture.contains("shadow_ui::components::data_grid::cell::xcomponents::data_grid_cell", "cell"));
}

}  // namespace
}  // namespace radicle::components::data_grid
