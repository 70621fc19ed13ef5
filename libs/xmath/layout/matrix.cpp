// Tables of math: matrices (cells in text style, rows at least as tall as
// a parenthesis, the gaps asked for, centred on the axis and delimited),
// cases (left-aligned rows whose alignment points start columns a quad
// apart, behind one brace) and grids (the array of the prelude).
#include <algorithm>

#include "xmath/layout/math.h"
#include "xmath/layout/row.h"

namespace xmath::layout {

namespace {

using eval::HAlign;

// Display and text style set their cells in text style; scripts keep theirs.
Style cell_style(const Style& style) {
  Style out = style;
  if (out.size == eval::MathSize::Display) out.size = eval::MathSize::Text;
  // Cleared for script sizes as well, so cells are uncramped even when the table sits in a cramped
  // position.
  out.cramped = false;
  return out;
}

// What matrices, cases and grids fill in for table_fragment. Rows may be shorter than `columns`
// but must not be longer, since column widths are indexed by cell position without a check.
struct Table {
  std::size_t columns { 0 };
  std::vector<std::vector<Fragment>> rows;
  HAlign align { HAlign::Center };
  double column_gap { 0 };
  double row_gap { 0 };
  // Every row is at least this tall above and below its baseline.
  double strut_ascent { 0 };
  // Both struts stay zero for grids, whose rows are then only as tall as their cells.
  double strut_descent { 0 };
};

// The table as one frame centred on the axis.
Fragment table_fragment(const Context& ctx, Table table, const Style& style) {
  // The first pass measures: each column takes its widest cell, each row its greatest ascent and
  // descent, starting from the strut. Cells are placed only once all of these are known.
  std::vector<double> widths(table.columns, 0);
  std::vector<double> ascents;
  std::vector<double> descents;
  for (const auto& row : table.rows) {
    double a = table.strut_ascent;
    double d = table.strut_descent;
    for (std::size_t c = 0; c < row.size(); ++c) {
      widths[c] = std::max(widths[c], row[c].width);
      a = std::max(a, row[c].ascent);
      d = std::max(d, row[c].descent);
    }
    ascents.push_back(a);
    descents.push_back(d);
  }
  double width = 0;
  for (double w : widths) width += w;
  // Gaps lie between columns only: widths 10, 20 and 10 with a gap of 5 make 50. The test also
  // keeps the unsigned subtraction from wrapping when there are no columns.
  if (table.columns > 1) width += table.column_gap * static_cast<double>(table.columns - 1);
  double height = 0;
  for (std::size_t r = 0; r < table.rows.size(); ++r) height += ascents[r] + descents[r];
  if (table.rows.size() > 1) height += table.row_gap * static_cast<double>(table.rows.size() - 1);

  const double axis = ctx.constant(Constant::AxisHeight, style);
  // The baseline is measured from the top, so a table 40 high with the axis at 2.5 has it at 22.5,
  // which leaves the middle 2.5 above it.
  frame::Frame out({width, height}, height / 2 + axis);
  double y = 0;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    double x = 0;
    for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
      Fragment& cell = table.rows[r][c];
      const double room = widths[c] - cell.width;
      // A cell 6 wide in a column of 10 starts at 0, 2 or 4 for left, centre or right.
      const double dx = table.align == HAlign::Left ? 0 : table.align == HAlign::Right ? room : room / 2;
      // Cells of a row share one baseline, the row's ascent below its top. The cell is moved away
      // here, so the step to the next column uses the column's width.
      place(out, {x + dx, y + ascents[r]}, std::move(cell));
      x += widths[c] + table.column_gap;
    }
    y += ascents[r] + descents[r] + table.row_gap;
  }
  return frame_fragment(std::move(out), Class::Ord, style.size);
}

// The table between its delimiters, which grow to its height.
Fragment delimited(const Context& ctx, Fragment body, std::string_view left, std::string_view right, const Style& style) {
  if (left.empty() && right.empty()) return body;
  // Read before the body is moved into the parts.
  const double height = body.height();
  std::vector<Fragment> parts;
  // An empty side is left out altogether, which is how cases get a delimiter on one side only.
  if (!left.empty()) parts.push_back(stretched_delimiter(ctx, left, height, style, Class::Open));
  parts.push_back(std::move(body));
  if (!right.empty()) parts.push_back(stretched_delimiter(ctx, right, height, style, Class::Close));
  return frame_fragment(build_row(std::move(parts), ctx, style), Class::Ord, style.size);
}

// Takes the strut from an unstretched parenthesis in the given style, so a row holding only a low
// letter still gets the full line height.
void add_strut(const Context& ctx, Table& table, const Style& style) {
  Fragment paren = ctx.glyph(U'(', style, Class::Open);
  table.strut_ascent = paren.ascent;
  table.strut_descent = paren.descent;
}

}  // namespace

Fragment lay_out_matrix(const Context& ctx, const eval::Matrix& matrix, const Style& style) {
  const Style cells = cell_style(style);
  Table table;
  table.align = matrix.align;
  // Gaps are resolved in the surrounding style, not in the smaller one the cells may use.
  table.column_gap = ctx.resolve(matrix.column_gap, style);
  table.row_gap = ctx.resolve(matrix.row_gap, style);
  add_strut(ctx, table, cells);
  for (const auto& row : matrix.rows) {
    std::vector<Fragment> laid;
    for (const eval::Content& cell : row) laid.push_back(math_fragment(ctx, cell, cells));
    // Rows may differ in length; a short one leaves its last columns blank.
    table.columns = std::max(table.columns, laid.size());
    table.rows.push_back(std::move(laid));
  }
  Fragment body = table_fragment(ctx, std::move(table), style);
  return delimited(ctx, std::move(body), matrix.left, matrix.right, style);
}

Fragment lay_out_cases(const Context& ctx, const eval::Cases& cases, const Style& style) {
  const Style cells = cell_style(style);
  Table table;
  table.align = HAlign::Left;
  table.column_gap = ctx.em(cells);
  table.row_gap = ctx.resolve(cases.gap, style);
  add_strut(ctx, table, cells);
  for (const eval::Content& row : cases.rows) {
    std::vector<Fragment> fragments;
    lay_out_math(ctx, row, cells, fragments);
    // Each alignment point starts a column.
    std::vector<Fragment> columns;
    std::vector<Fragment> column;
    for (Fragment& f : fragments) {
      if (f.kind == Fragment::Kind::Align) {
        // The markers are consumed here and never reach build_row, whose alternating right and
        // left alignment would otherwise apply; every column of a case is left-aligned instead.
        columns.push_back(row_fragment(std::move(column), ctx, cells));
        column.clear();
        continue;
      }
      column.push_back(std::move(f));
    }
    // Closes the last column. A row without alignment points gives one column, and a row with one
    // point gives two, even if either side is empty.
    columns.push_back(row_fragment(std::move(column), ctx, cells));
    table.columns = std::max(table.columns, columns.size());
    table.rows.push_back(std::move(columns));
  }
  Fragment body = table_fragment(ctx, std::move(table), style);
  // A reversed group has its delimiter on the right.
  if (cases.reverse) return delimited(ctx, std::move(body), "", cases.delim, style);
  return delimited(ctx, std::move(body), cases.delim, "", style);
}

// Cells keep the surrounding style, and the table gets neither strut nor delimiters.
Fragment lay_out_grid(const Context& ctx, const eval::Grid& grid, const Style& style) {
  Table table;
  // At least one, since the loop below steps by this number and would not advance with zero.
  table.columns = std::max<std::size_t>(1, grid.columns);
  table.align = grid.align;
  table.column_gap = ctx.resolve(grid.column_gutter, style);
  table.row_gap = ctx.resolve(grid.row_gutter, style);
  // Cells fill row by row: five cells in two columns make rows of two, two and one.
  for (std::size_t i = 0; i < grid.cells.size(); i += table.columns) {
    std::vector<Fragment> row;
    for (std::size_t c = i; c < std::min(grid.cells.size(), i + table.columns); ++c)
      row.push_back(math_fragment(ctx, grid.cells[c], style));
    table.rows.push_back(std::move(row));
  }
  return table_fragment(ctx, std::move(table), style);
}

}  // namespace xmath::layout
