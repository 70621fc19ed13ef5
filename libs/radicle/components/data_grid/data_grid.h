#pragma once
// The "Radicle" look of the data grid: lines in an alpha step of the
// grid's role scale chosen by its tone byte, an 8 px rounded frame, a head
// row on gray step 2 whose bottom line is an inset shadow, and ruled cells.
//
//   radicle_data_grid_styles(grid.settings(), tone, theme::ColorRole::Muted, theme);

#include <cstdint>

#include "color/color.h"
#include "headless/components/data_grid/data_grid.h"
#include "theme/theme.h"

namespace radicle::components::data_grid {

// Alpha step 5 + 2 × tone of the role's scale: a5 for tone 0, a7 for tone
// 1; tone bytes beyond 1 read as 1.
color::Hsla radicle_data_grid_line_color(std::uint8_t tone, theme::ColorRole role, const theme::Theme& theme);

// Sets the outer, head row, head cell, row and body cell styles.
void radicle_data_grid_styles(headless::components::data_grid::DataGridSettings& settings, std::uint8_t tone,
                              theme::ColorRole role, const theme::Theme& theme);

}  // namespace radicle::components::data_grid
