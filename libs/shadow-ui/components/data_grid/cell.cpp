/*
 * Forwards both cell builders to the shared headless ones, passing the caller's log targets
 * through.
 */
#include "shadow-ui/components/data_grid/cell.h"

#include "shadow-ui/components/checkbox/checkbox.h"

namespace shadow_ui::components::data_grid {

loom::components::Div data_grid_ix_cell(loom::components::Div cell, std::size_t row_ix, const CellLogTargets& targets) {
  return headless::components::data_grid::ix_cell(std::move(cell), row_ix, targets);
}

loom::components::Div data_grid_cell(loom::components::Div cell, std::size_t row_ix, const Column& column,
                                     const std::optional<CellValue>& value, const CellLogTargets& targets) {
  namespace hg = headless::components::data_grid;
  // The template argument is the only kit-specific part: it makes boolean values render with this
  // kit's checkbox, while the other value types keep the shared rendering.
  return hg::value_cell(std::move(cell), row_ix, column, value, targets, hg::kit_cell_checkbox<checkbox::Checkbox>);
}

}  // namespace shadow_ui::components::data_grid
