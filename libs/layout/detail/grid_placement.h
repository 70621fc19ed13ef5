#pragma once
// Internal: placement of grid items on the grid's lines, with the
// row-major, sparse auto-placement of items whose position is not given.
// Lines are counted from 0 at the first line of the explicit grid; implicit
// tracks before it have negative lines.

#include <cstdint>
#include <span>
#include <vector>

#include "layout/style.h"

namespace layout::detail {

// NOTE: the grid is limited to this many lines on either side of the
// explicit grid's start, and spans to this many tracks, so that a style
// cannot make the engine allocate without bound.
inline constexpr int32_t kGridLineLimit = 10000;

struct GridSpan {
  int32_t start { 0 };
  int32_t end { 1 };
  int32_t span() const { return end - start; }
};

struct GridArea {
  GridSpan row {};
  GridSpan column {};
};

struct GridExtent {
  // The implicit grid covers lines [start, end) on each axis.
  int32_t column_start { 0 };
  int32_t column_end { 0 };
  int32_t row_start { 0 };
  int32_t row_end { 0 };
};

struct ResolvedPlacement {
  bool definite { false };
  int32_t start { 0 };
  int32_t span { 1 };
};

// Resolves one axis of an item's placement against an explicit grid of
// `explicit_tracks` tracks.
ResolvedPlacement resolve_placement(GridLine line, int32_t explicit_tracks);

// Places every item; `rows` and `columns` are the items' placements in item
// order.
std::vector<GridArea> place_grid_items(std::span<const GridLine> rows, std::span<const GridLine> columns,
                                       int32_t explicit_rows, int32_t explicit_columns, GridExtent& extent);

}  // namespace layout::detail
