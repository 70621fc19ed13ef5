/*
 * Binds the headless cell builders to this kit's cell targets and checkbox; the layout of a cell
 * is left to those builders.
 */
#include "radicle/components/data_grid/cell.h"

#include "radicle/components/checkbox/checkbox.h"

namespace radicle::components::data_grid {

loom::components::Div data_grid_ix_cell(loom::components::Div cell, std::size_t row_ix) {
  return headless::components::data_grid::ix_cell(std::move(cell), row_ix, kRadicleCellTargets);
}

loom::components::Div data_grid_cell(loom::components::Div cell, std::size_t row_ix, const Column& column,
                                     const std::optional<CellValue>& value) {
  namespace hg = headless::components::data_grid;
  // The template argument is what puts this kit's Checkbox, rather than another, into the cell.
  return hg::value_cell(std::move(cell), row_ix, column, value, kRadicleCellTargets,
                            hg::kit_cell_checkbox<checkbox::Checkbox>);
}

}  // namespace radicle::components::data_grid
