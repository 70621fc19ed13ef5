#pragma once
// DataGridRenderer: the data grid's state across frames: the column
// entries with their widths and measured head bounds, the two scroll
// handles (rows; and the one horizontal handle the head and every row
// share), the recorded bounds and the last visible row and column ranges.

#include <cstdint>
#include <optional>
#include <vector>

#include "headless/components/data_grid/column.h"
#include "headless/components/uniform_list/uniform_list_scroll_handle.h"
#include "loom/components/scroll_handle.h"
#include "loom/focus/focus_handle.h"

// NOTE: the nested namespace gives the entity the type path that lease
// conflicts name.
namespace headless::components::data_grid::xrenderer {

class DataGridRenderer {
 public:
  std::vector<ColumnRenderer> columns;
  std::optional<loom::focus::FocusHandle> focus_handle;
  uniform_list::UniformListScrollHandle list_scroll_handle;
  loom::components::ScrollHandle horizontal_scroll_handle;
  Bounds<Pixels> grid_bounds {};
  Bounds<Pixels> pinned_head_bounds {};
  IndexRange visible_rows;
  IndexRange visible_columns;
  // Cleared by a left release outside a resize handle; nothing sets it.
  std::uint64_t released_word { 0 };
};

}  // namespace headless::components::data_grid::xrenderer

namespace headless::components::data_grid {
using xrenderer::DataGridRenderer;
}
