#pragma once
// The data grid cells of the styled kits (the prompt table's): the index
// cell and the value cells by the column's value type. Both kits draw them
// alike and log under their own cell module, named by CellLogTargets.
//
//   grid.render_cell([&](Div cell, std::size_t row, const ColumnRenderer& c, Window&, App&) {
//     return data_grid_cell(std::move(cell), row, c.column, rows[row].cells[c.column.ix]);
//   });

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "headless/components/data_grid/column.h"
#include "loom/components/div.h"
#include "xstd/shared_string.h"

namespace shadow_ui::components::data_grid {

using headless::components::data_grid::Column;

// A cell's value: text (dates and times come as their text form), an
// integer, a floating-point number or a boolean.
using CellValue = std::variant<xstd::SharedString, std::int64_t, double, bool>;

// The text form: text as it is, numbers in their shortest form, "true" or
// "false".
std::string cell_text(const CellValue& value);

struct CellLogTargets {
  std::string_view ix_cell;
  std::string_view cell;
  std::string_view number_cell;
  std::string_view date_time_cell;
};
inline constexpr CellLogTargets kShadowUICellTargets {
    "shadow_ui::components::data_grid::cell::xcomponents::data_grid_ix_cell",
    "shadow_ui::components::data_grid::cell::xcomponents::data_grid_cell",
    "shadow_ui::components::data_grid::cell::xcomponents::data_grid_number_cell",
    "shadow_ui::components::data_grid::cell::xcomponents::data_grid_date_time_cell",
};

// The row index plus one, right-aligned in a reversed flex row.
loom::components::Div data_grid_ix_cell(loom::components::Div cell, std::size_t row_ix,
                                        const CellLogTargets& targets = kShadowUICellTargets);

// Numbers, dates and times right-aligned in a reversed flex row; text up
// to its first line break, followed by "…" when cut; booleans as a kit
// checkbox keyed by the column index; nothing for a missing value or
// another value type.
loom::components::Div data_grid_cell(loom::components::Div cell, std::size_t row_ix, const Column& column,
                                     const std::optional<CellValue>& value,
                                     const CellLogTargets& targets = kShadowUICellTargets);

}  // namespace shadow_ui::components::data_grid
