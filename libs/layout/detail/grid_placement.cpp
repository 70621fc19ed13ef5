#include "layout/detail/grid_placement.h"

#include <algorithm>
#include <map>
#include <optional>

namespace layout::detail {
namespace {

int32_t clamp_line(int64_t line) {
  return static_cast<int32_t>(std::clamp<int64_t>(line, -kGridLineLimit, kGridLineLimit));
}

int32_t clamp_span(int64_t span) { return static_cast<int32_t>(std::clamp<int64_t>(span, 1, kGridLineLimit)); }

// Line n (1-based; negative from the end) to a 0-based line.
int32_t zero_based(int16_t line, int32_t explicit_tracks) {
  return line > 0 ? clamp_line(line - 1) : clamp_line(static_cast<int64_t>(explicit_tracks) + 1 + line);
}

// Occupied cells, as column intervals per row, kept sorted and merged (an
// auto-placed run of items fills a row as one interval), so that finding
// out whether an area is free does not walk every item placed in its rows.
class Occupancy {
 public:
  bool is_free(GridSpan row, GridSpan column) const {
    for (int32_t r = std::max(row.start, m_first); r < row.end && r < m_first + static_cast<int32_t>(m_rows.size());
         ++r) {
      const std::vector<GridSpan>& used = m_rows[static_cast<size_t>(r - m_first)];
      // The first interval that ends after the column starts.
      auto it = std::upper_bound(used.begin(), used.end(), column.start,
                                 [](int32_t start, const GridSpan& u) { return start < u.end; });
      if (it != used.end() && it->start < column.end) return false;
    }
    return true;
  }
  void occupy(GridSpan row, GridSpan column) {
    for (int32_t r = row.start; r < row.end; ++r) add(row_at(r), column);
  }

 private:
  // The intervals of row `r`, the rows from the first one used to `r`
  // made first.
  std::vector<GridSpan>& row_at(int32_t r) {
    if (m_rows.empty()) m_first = r;
    if (r < m_first) {
      m_rows.insert(m_rows.begin(), static_cast<size_t>(m_first - r), {});
      m_first = r;
    }
    if (r - m_first >= static_cast<int32_t>(m_rows.size())) m_rows.resize(static_cast<size_t>(r - m_first) + 1);
    return m_rows[static_cast<size_t>(r - m_first)];
  }

  static void add(std::vector<GridSpan>& used, GridSpan column) {
    // The intervals that overlap or touch it join it.
    auto first = std::lower_bound(used.begin(), used.end(), column.start,
                                  [](const GridSpan& u, int32_t start) { return u.end < start; });
    auto last = first;
    while (last != used.end() && last->start <= column.end) {
      column.start = std::min(column.start, last->start);
      column.end = std::max(column.end, last->end);
      ++last;
    }
    used.insert(used.erase(first, last), column);
  }

  // Rows from `m_first` on.
  std::vector<std::vector<GridSpan>> m_rows {};
  int32_t m_first { 0 };
};

}  // namespace

ResolvedPlacement resolve_placement(GridLine g, int32_t explicit_tracks) {
  using K = GridPlacement::Kind;
  const GridPlacement& s = g.start;
  const GridPlacement& e = g.end;
  if (s.kind == K::Line && e.kind == K::Line) {
    int32_t a = zero_based(s.line, explicit_tracks);
    int32_t b = zero_based(e.line, explicit_tracks);
    if (a == b) b = a + 1;
    if (a > b) std::swap(a, b);
    return { true, a, clamp_span(b - a) };
  }
  if (s.kind == K::Line) {
    int32_t a = zero_based(s.line, explicit_tracks);
    return { true, a, e.kind == K::Span ? clamp_span(e.span) : 1 };
  }
  if (e.kind == K::Line) {
    int32_t b = zero_based(e.line, explicit_tracks);
    int32_t span = s.kind == K::Span ? clamp_span(s.span) : 1;
    return { true, clamp_line(static_cast<int64_t>(b) - span), span };
  }
  // Two spans: the end's is dropped.
  if (s.kind == K::Span) return { false, 0, clamp_span(s.span) };
  if (e.kind == K::Span) return { false, 0, clamp_span(e.span) };
  return { false, 0, 1 };
}

std::vector<GridArea> place_grid_items(std::span<const GridLine> rows, std::span<const GridLine> columns,
                                       int32_t explicit_rows, int32_t explicit_columns, GridExtent& extent) {
  const size_t n = rows.size();
  std::vector<GridArea> areas(n);
  // Every item placed automatically and one track wide and high, as most
  // grids' items are: they fill the explicit columns row by row.
  bool all_auto = true;
  for (size_t i = 0; i < n && all_auto; ++i) all_auto = rows[i] == GridLine {} && columns[i] == GridLine {};
  if (all_auto) {
    const int32_t cols = n == 0 ? explicit_columns : std::max(explicit_columns, 1);
    int32_t row = 0;
    int32_t col = 0;
    for (size_t i = 0; i < n; ++i) {
      if (col == cols) {
        ++row;
        col = 0;
      }
      areas[i] = { { row, row + 1 }, { col, col + 1 } };
      ++col;
    }
    extent = { 0, cols, 0, std::max(explicit_rows, n == 0 ? 0 : row + 1) };
    return areas;
  }
  std::vector<ResolvedPlacement> r(n), c(n);
  std::vector<bool> placed(n, false);
  Occupancy occupied;
  for (size_t i = 0; i < n; ++i) {
    r[i] = resolve_placement(rows[i], explicit_rows);
    c[i] = resolve_placement(columns[i], explicit_columns);
  }
  auto span_of = [](const ResolvedPlacement& p, int32_t start) { return GridSpan { start, start + p.span }; };

  // 1. Items with a definite position on both axes.
  for (size_t i = 0; i < n; ++i) {
    if (r[i].definite && c[i].definite) {
      areas[i] = { span_of(r[i], r[i].start), span_of(c[i], c[i].start) };
      occupied.occupy(areas[i].row, areas[i].column);
      placed[i] = true;
    }
  }
  // The implicit grid starts at the first column line any item is placed on
  // (negative lines reach before the explicit grid); auto placement
  // searches from there.
  int32_t col_start = 0;
  for (size_t i = 0; i < n; ++i) {
    if (c[i].definite) col_start = std::min(col_start, c[i].start);
  }
  // 2. Items locked to a row: the first free columns after the items this
  // step placed in the same row.
  std::map<int32_t, int32_t> row_cursor;
  for (size_t i = 0; i < n; ++i) {
    if (placed[i] || !r[i].definite) continue;
    GridSpan row = span_of(r[i], r[i].start);
    int32_t col = row_cursor.count(row.start) ? row_cursor[row.start] : col_start;
    while (!occupied.is_free(row, span_of(c[i], col)) && col < kGridLineLimit) ++col;
    areas[i] = { row, span_of(c[i], col) };
    occupied.occupy(areas[i].row, areas[i].column);
    row_cursor[row.start] = col + c[i].span;
    placed[i] = true;
  }
  // 3. The implicit grid's columns.
  int32_t col_end = explicit_columns;
  int32_t widest_auto = 0;
  for (size_t i = 0; i < n; ++i) {
    if (placed[i] || c[i].definite) {
      GridSpan col = placed[i] ? areas[i].column : span_of(c[i], c[i].start);
      col_start = std::min(col_start, col.start);
      col_end = std::max(col_end, col.end);
    } else {
      widest_auto = std::max(widest_auto, c[i].span);
    }
  }
  if (col_end - col_start < widest_auto) col_end = col_start + widest_auto;

  // 4. Everything else, with a cursor moving through rows.
  int32_t row_start = 0;
  for (size_t i = 0; i < n; ++i) {
    if (placed[i]) row_start = std::min(row_start, areas[i].row.start);
  }
  int32_t cursor_row = row_start;
  int32_t cursor_col = col_start;
  // While nothing stands at or after the cursor (no item was placed before
  // this step, and each one since is one row high and placed by the
  // cursor), the first place that fits is at the cursor: the items are
  // placed without asking the occupancy, and recorded in it only when an
  // item comes that needs it (from `unrecorded` on).
  bool ahead_free = true;
  for (size_t i = 0; i < n && ahead_free; ++i) ahead_free = !placed[i];
  size_t unrecorded = 0;
  for (size_t i = 0; i < n; ++i) {
    if (placed[i]) continue;
    if (ahead_free && !c[i].definite && r[i].span == 1 && c[i].span <= col_end - col_start) {
      if (cursor_col + c[i].span > col_end) {
        ++cursor_row;
        cursor_col = col_start;
      }
      areas[i] = { span_of(r[i], cursor_row), span_of(c[i], cursor_col) };
      cursor_col += c[i].span;
      placed[i] = true;
      continue;
    }
    if (ahead_free) {
      ahead_free = false;
      for (; unrecorded < i; ++unrecorded) occupied.occupy(areas[unrecorded].row, areas[unrecorded].column);
      // The search goes on from the last item placed, as it would have.
      if (i > 0) cursor_col -= c[i - 1].span;
    }
    if (c[i].definite) {
      GridSpan col = span_of(c[i], c[i].start);
      if (col.start < cursor_col) ++cursor_row;
      cursor_col = col.start;
      while (!occupied.is_free(span_of(r[i], cursor_row), col) && cursor_row < kGridLineLimit) ++cursor_row;
      areas[i] = { span_of(r[i], cursor_row), col };
    } else {
      for (;;) {
        bool found = false;
        while (cursor_col + c[i].span <= col_end) {
          if (occupied.is_free(span_of(r[i], cursor_row), span_of(c[i], cursor_col))) {
            found = true;
            break;
          }
          ++cursor_col;
        }
        if (found || cursor_row >= kGridLineLimit) break;
        ++cursor_row;
        cursor_col = col_start;
      }
      areas[i] = { span_of(r[i], cursor_row), span_of(c[i], cursor_col) };
    }
    occupied.occupy(areas[i].row, areas[i].column);
    placed[i] = true;
  }

  int32_t row_end = explicit_rows;
  for (size_t i = 0; i < n; ++i) {
    row_start = std::min(row_start, areas[i].row.start);
    row_end = std::max(row_end, areas[i].row.end);
    col_start = std::min(col_start, areas[i].column.start);
    col_end = std::max(col_end, areas[i].column.end);
  }
  extent = { col_start, col_end, row_start, row_end };
  return areas;
}

}  // namespace layout::detail
