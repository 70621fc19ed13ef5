/*
 * Builds the cells of a single row in two ways: pinned columns in one pass, unpinned ones for the
 * index range the row's horizontal list asks for. Both read the columns from the renderer entity,
 * prepare a div with cell_div and hand it to the owner's builder, which finishes or declines it.
 * The unpinned path also records the visible column range in the entity.
 */
#include "headless/components/data_grid/row.h"

#include <fmt/format.h>

#include "xlog/xlog.h"

namespace headless::components::data_grid {

namespace {
constexpr std::string_view kTarget = "headless::components::data_grid::xcomponents::row";
}

// The width is read from the column entry, so a resize reaches the cells the next time they are
// built. The cell style is refined in last and can override anything set before it, the width
// included; none leaves the prepared style as it is.
loom::components::Div cell_div(const ColumnRenderer& column, const std::optional<loom::style::StyleRefinement>& cell_style) {
  return loom::components::div().style([&](loom::style::StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Row;
    s.align_items = loom::style::AlignItems::Center;
    s.size.width = loom::geometry::Length(Pixels(column.width));
    s.size.height = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1.0f));
    s.overflow.x = loom::style::Overflow::Hidden;
    s.overflow.y = loom::style::Overflow::Hidden;
    s.text.white_space = loom::style::WhiteSpace::Nowrap;
    if (cell_style) s.refine(*cell_style);
  });
}

std::vector<loom::element::AnyElement> visible_column_cells(const loom::app::Entity<DataGridRenderer>& renderer,
                                                            IndexRange range, std::size_t row,
                                                            const std::optional<loom::style::StyleRefinement>& cell_style,
                                                            const CellBuilder& builder, loom::window::Window& window,
                                                            loom::app::App& app) {
  XLOG_DEBUG(kTarget, "virtual_list, range={}..{}", range.start, range.end);
  app.update_entity(renderer, [&](DataGridRenderer& r, loom::app::Context<DataGridRenderer>&) {
    // A one-column request is taken as a measurement: {3, 4} leaves the stored range alone, while
    // {3, 7} replaces it if different.
    update_visible_range(r.visible_columns, range);
  });
  std::vector<loom::element::AnyElement> cells;
  // A copy: the builder may update the renderer.
  const std::vector<ColumnRenderer> columns = renderer.read(app).columns;
  for (std::size_t i = range.start; i < range.end; ++i) {
    // `i` counts unpinned columns, so it cannot index the vector directly. With A pinned and B and
    // C not, 0 finds B and 1 finds C.
    const ColumnRenderer* column = unpinned_column(columns, i);
    // The range may reach past the present columns if their number fell after the list got its
    // sizes; such an index yields no cell.
    if (!column) continue;
    // The level is tested first so that the debug text is built only when it will be logged.
    if (xlog::enabled(xlog::Level::Debug)) XLOG_DEBUG(kTarget, "column_renderer={}", column->debug());
    auto cell = builder(cell_div(*column, cell_style), row, *column, window, app);
    if (cell) cells.push_back(std::move(*cell).into_element());
  }
  return cells;
}

std::vector<loom::element::AnyElement> pinned_cells(const loom::app::Entity<DataGridRenderer>& renderer, std::size_t row,
                                                    const std::optional<loom::style::StyleRefinement>& cell_style,
                                                    const CellBuilder& builder, loom::window::Window& window,
                                                    loom::app::App& app) {
  std::vector<loom::element::AnyElement> cells;
  const std::vector<ColumnRenderer> columns = renderer.read(app).columns;
  for (const ColumnRenderer& column : columns) {
    if (!column.column.is_pinned) continue;
    auto cell = builder(cell_div(column, cell_style), row, column, window, app);
    // Ends the row's pinned cells, unlike the unpinned loop, which skips just the one column. If
    // the builder declines the second of three, only the first is shown and the third is not asked
    // for.
    if (!cell) break;
    cells.push_back(std::move(*cell).into_element());
  }
  return cells;
}

}  // namespace headless::components::data_grid
