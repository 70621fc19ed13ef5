#pragma once
// The "Shadow UI" look of the data grid, from the active colour scheme: a
// 1 px frame in the scheme's border colour with the theme's corners, a
// head row on the muted colour in weight 500 whose bottom line is an inset
// shadow, and cells ruled on their right, in the scheme's text colour.
//
//   shadow_ui_data_grid_styles(grid.settings(), theme);

#include "headless/components/data_grid/data_grid.h"
#include "theme/theme.h"

namespace shadow_ui::components::data_grid {

// Sets the outer, head row, head cell, row and body cell styles.
void shadow_ui_data_grid_styles(headless::components::data_grid::DataGridSettings& settings, const theme::Theme& theme);

}  // namespace shadow_ui::components::data_grid
