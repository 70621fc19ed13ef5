#pragma once
// The "Shadow UI" data grid cells (the prompt table's): the shared cells of
// headless' data grid with the kit's checkbox for booleans, logged under
// the kit's cell module unless other targets are given.
//
//   grid.render_cell([&](Div cell, std::size_t row, const ColumnRenderer& c, Window&, App&) {
//     return data_grid_cell(std::move(cell), row, c.column, rows[row].cells[c.column.ix]);
//   });

#include <optional>

#include "headless/components/data_grid/cell.h"
#include "loom/components/div.h"

namespace shadow_ui::components::data_grid {

using headless::components::data_grid::CellLogTargets;
using headless::components::data_grid::CellValue;
using headless::components::data_grid::cell_text;
using headless::components::data_grid::Column;

inline constexpr CellLogTargets kShadowUICellTargets {
    "shadow_ui::components::data_grid::cell::xcomponents::data_grid_ix_cell",
    "shadow_ui::components::data_grid::cell::xcomponents::data_grid_cell",
    "shadow_ui::components::data_grid::cell::xcomponents::data_grid_number_cell",
    "shadow_ui::components::data_grid::cell::xcomponents::data_grid_date_time_cell",
};

// The row index plus one, right-aligned in a reversed flex row.
loom::components::Div data_grid_ix_cell(loom::components::Div cell, std::size_t row_ix,
                                        const CellLogTargets& targets = kShadowUICellTargets);

// The value cell by the column's value type; booleans as a Shadow UI
// checkbox keyed by the column index.
loom::components::Div data_grid_cell(loom::components::Div cell, std::size_t row_ix, const Column& column,
                                     const std::optional<CellValue>& value,
                                     const CellLogTargets& targets = kShadowUICellTargets);

}  // namespace shadow_ui::components::data_grid
