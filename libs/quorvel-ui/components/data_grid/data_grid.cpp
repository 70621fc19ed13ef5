/*
 * Chooses between the two kits for the grid and for its cells. The grid is styled inside
 * request_layout(), just before it is turned into an element, while the cell functions are free
 * functions that pick the kit anew on each call. Both sides read the same Theme, which keeps the
 * cells in step with the grid around them.
 */
#include "quorvel-ui/components/data_grid/data_grid.h"

#include "quorvel-ui/components/kit.h"
#include "radicle/components/data_grid/cell.h"
#include "radicle/components/data_grid/data_grid.h"
#include "shadow-ui/components/data_grid/cell.h"
#include "shadow-ui/components/data_grid/data_grid.h"

namespace quorvel_ui::components::data_grid {

std::pair<loom::element::LayoutId, loom::components::DelegatingElement::RequestLayoutState> DataGrid::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  if (shadow_ui_kit(theme)) {
    shadow_ui::components::data_grid::shadow_ui_data_grid_styles(grid.settings(), theme);
  } else {
    // Only this kit is given tone and role; under the other one they have no effect.
    radicle::components::data_grid::radicle_data_grid_styles(grid.settings(), tone, role, theme);
  }
  // Moves the grid out, so its settings must be complete by now and a second layout of this object
  // would find nothing usable.
  return layout_child(std::move(grid).into_element(), window, app);
}

loom::components::Div data_grid_ix_cell(loom::components::Div cell, std::size_t row_ix, loom::app::App& app) {
  if (shadow_ui_kit(app)) return shadow_ui::components::data_grid::data_grid_ix_cell(std::move(cell), row_ix);
  return radicle::components::data_grid::data_grid_ix_cell(std::move(cell), row_ix);
}

loom::components::Div data_grid_cell(loom::components::Div cell, std::size_t row_ix,
                                     const headless::components::data_grid::Column& column,
                                     const std::optional<headless::components::data_grid::CellValue>& value,
                                     loom::app::App& app) {
  if (shadow_ui_kit(app)) return shadow_ui::components::data_grid::data_grid_cell(std::move(cell), row_ix, column, value);
  return radicle::components::data_grid::data_grid_cell(std::move(cell), row_ix, column, value);
}

}  // namespace quorvel_ui::components::data_grid
