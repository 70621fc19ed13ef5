#pragma once
// The cells of one data grid row: the pinned cells, and the cells of the
// unpinned columns in the horizontally visible range (the item callback of
// the row's horizontal virtual list).

#include <functional>
#include <optional>
#include <vector>

#include "headless/components/data_grid/xrenderer.h"
#include "loom/app/app.h"
#include "loom/components/div.h"

namespace headless::components::data_grid {

// The application's cell: (prepared cell div, row index, column) -> the
// finished cell, or none for no cell.
using CellBuilder = std::function<std::optional<loom::components::Div>(loom::components::Div, std::size_t row,
                                                                       const ColumnRenderer&, loom::window::Window&,
                                                                       loom::app::App&)>;

// The prepared cell: a flex row, items centred, the column's current width,
// the row's full height, overflow hidden (a narrower column clips its
// content), text on one line; refined with the grid's cell style.
loom::components::Div cell_div(const ColumnRenderer& column, const std::optional<loom::style::StyleRefinement>& cell_style);

// The cells of the unpinned columns [range.start, range.end), in order; a
// column whose builder answers none gets no cell. Records the range in the
// renderer when it spans more than one column and changed.
std::vector<loom::element::AnyElement> visible_column_cells(const loom::app::Entity<DataGridRenderer>& renderer,
                                                            IndexRange range, std::size_t row,
                                                            const std::optional<loom::style::StyleRefinement>& cell_style,
                                                            const CellBuilder& builder, loom::window::Window& window,
                                                            loom::app::App& app);

// The cells of the pinned columns, in order, up to the first the builder
// answers none for.
std::vector<loom::element::AnyElement> pinned_cells(const loom::app::Entity<DataGridRenderer>& renderer, std::size_t row,
                                                    const std::optional<loom::style::StyleRefinement>& cell_style,
                                                    const CellBuilder& builder, loom::window::Window& window,
                                                    loom::app::App& app);

}  // namespace headless::components::data_grid
