#pragma once
// The cell contents both styled kits draw in the prompt table: the index
// cell and the value cells by the column's value type. The kits differ only
// in the checkbox a boolean shows and in the module their debug lines are
// logged under, both handed in.
//
//   const CellLogTargets targets { "kit::ix", "kit::cell", "kit::number", "kit::date_time" };
//   grid.render_cell([&](Div cell, std::size_t row, const ColumnRenderer& c, Window&, App&) {
//     return value_cell(std::move(cell), row, c.column, rows[row].cells[c.column.ix], targets,
//                       kit_cell_checkbox<KitCheckbox>);
//   });

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "headless/components/checkbox/xrenderer.h"
#include "headless/components/data_grid/column.h"
#include "loom/components/div.h"
#include "xstd/shared_string.h"

namespace headless::components::data_grid {

// A cell's value: text (dates and times come as their text form), an
// integer, a floating-point number or a boolean.
using CellValue = std::variant<xstd::SharedString, std::int64_t, double, bool>;

// The text form: text as it is, numbers in their shortest form, "true" or
// "false".
std::string cell_text(const CellValue& value);

// The debug log targets of the four cell functions.
struct CellLogTargets {
  std::string_view ix_cell;
  std::string_view cell;
  std::string_view number_cell;
  std::string_view date_time_cell;
};

// The kit's checkbox for a boolean value, keyed by `id`.
using CellCheckbox = loom::element::AnyElement (*)(loom::element::ElementId id, bool checked);

// A CellCheckbox for a kit checkbox type (one with `make` and the headless
// checkbox as `checkbox`), checked for true.
template <class KitCheckbox>
loom::element::AnyElement kit_cell_checkbox(loom::element::ElementId id, bool checked) {
  using headless::components::checkbox::CheckedState;
  auto box = KitCheckbox::make(std::move(id));
  box.checkbox.props.default_state = checked ? CheckedState::Checked : CheckedState::Unchecked;
  return std::move(box).into_element();
}

// The row index plus one, right-aligned in a reversed flex row.
loom::components::Div ix_cell(loom::components::Div cell, std::size_t row_ix, const CellLogTargets& targets);

// Numbers, dates and times right-aligned in a reversed flex row; text up
// to its first line break, followed by "…" when cut; booleans as the kit's
// checkbox keyed by the column index, checked for true; nothing for a
// missing value or another value type.
loom::components::Div value_cell(loom::components::Div cell, std::size_t row_ix, const Column& column,
                                     const std::optional<CellValue>& value, const CellLogTargets& targets,
                                     CellCheckbox checkbox);

}  // namespace headless::components::data_grid
