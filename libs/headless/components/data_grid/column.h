#pragma once
// The data grid's columns: the application's description of each column,
// the entry the grid keeps per column (its current width and measured head
// bounds survive from frame to frame), and the arithmetic of column
// resizing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "headless/components/uniform_list/uniform_list_math.h"
#include "headless/components/virtual_list/virtual_list_offsets.h"
#include "loom/geometry/geometry.h"
#include "xstd/shared_string.h"

namespace headless::components::data_grid {

using loom::geometry::Bounds;
using loom::geometry::Pixels;
using uniform_list::IndexRange;

enum class ColumnType : std::uint8_t { Index, Value };
enum class ColumnSort : std::uint8_t { Default, Ascending, Descending };
enum class ValueType : std::uint8_t {
  I16, I32, I64, F32, F64, Uuid, Date, Time, Timetz, Timestamp, Timestamptz, Varchar, Text, Boolean, Unknown
};

struct Column {
  std::size_t ix { 0 };
  xstd::SharedString id;
  xstd::SharedString name;
  ColumnType column_type { ColumnType::Value };
  float default_width { 100 };
  ColumnSort default_column_sort { ColumnSort::Default };
  ValueType value_type { ValueType::Unknown };
  bool is_sortable { false };
  bool is_movable { false };
  bool is_resizable { false };
  bool is_pinned { false };

  // "Column { ix: 0, id: \"name\", ... }"
  std::string debug() const;
};

struct ColumnRenderer {
  Column column;
  // The place among the unpinned columns; none for a pinned one.
  std::optional<std::size_t> non_pinned_ix;
  // The head cell's bounds as last laid out.
  Bounds<Pixels> bounds {};
  float width { 0 };
  ColumnSort column_sort { ColumnSort::Default };

  std::string debug() const;
};

// Rebuilds the entries from this frame's descriptions, matched by position
// (never by id): a kept position keeps its width, bounds and sort; a new one
// starts at the description's width. Then numbers them: ix by position,
// non_pinned_ix 0, 1, ... over the unpinned columns.
void rebuild_columns(std::vector<ColumnRenderer>& entries, std::vector<Column> descriptions);

// The sum of the pinned columns' current widths.
float pinned_width(const std::vector<ColumnRenderer>& entries);

// The head-cell sizes of the unpinned columns in order: the item sizes of
// every row's horizontal list.
virtual_list::ItemSizes unpinned_sizes(const std::vector<ColumnRenderer>& entries);

// The first entry with that unpinned index.
const ColumnRenderer* unpinned_column(const std::vector<ColumnRenderer>& entries, std::size_t non_pinned_ix);

// Stores `range` when it spans more than one index and differs from the
// stored one (a one-index range is a measurement); true when stored.
bool update_visible_range(IndexRange& stored, IndexRange range);

// The row height of a grid size byte: 26, 30, 32 or 40 px (larger bytes
// read as the largest).
float row_height(std::uint8_t size);

// The width a resize drag gives: floor(pointer x - 3 - head x) clamped to
// [width_min, width_max]; none for a pointer that is not a number. Bounds
// the wrong way round stop the program.
std::optional<float> resized_column_width(float pointer_x, float head_x, float width_min, float width_max);

// The horizontal auto-scroll of a resize drag: +1 px when the pointer is
// left of the grid and the column ends within 20 px of its left edge, -1
// px when it is right of the grid and the column ends within 20 px of its
// right edge, else 0.
float resize_auto_scroll(float pointer_x, float grid_left, float grid_width, float column_right);

}  // namespace headless::components::data_grid
