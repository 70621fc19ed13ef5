#pragma once
// DataGrid: the application's data grid (the prompt table), the headless
// grid dressed by the kit the Theme names when it is laid out, with that
// kit's cells.
//
//   DataGrid grid(ElementId::code_location());
//   (void)std::move(grid.grid).columns(...).row_count(...).render_cell(...);
//   parent.child(std::move(grid).into_element());

#include <cstdint>
#include <optional>

#include "headless/components/data_grid/cell.h"
#include "headless/components/data_grid/data_grid.h"
#include "loom/components/delegating_element.h"
#include "theme/color_role.h"

namespace quorvel_ui::components::data_grid {

class DataGrid : public loom::components::DelegatingElement {
 public:
  static constexpr const char* kComponentName = "quorvel_ui::components::data_grid::data_grid::DataGrid";

  explicit DataGrid(loom::element::ElementId id) : grid(std::move(id)) {}

  headless::components::data_grid::DataGrid grid;
  // The "Radicle" line's tone byte and role.
  std::uint8_t tone { 0 };
  theme::ColorRole role { theme::ColorRole::Muted };

  std::optional<loom::element::ElementId> id() const { return loom::element::ElementId::name(kComponentName); }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app);
  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }
};

// The kit's index cell: the row index plus one.
loom::components::Div data_grid_ix_cell(loom::components::Div cell, std::size_t row_ix, loom::app::App& app);
// The kit's value cell for the column's value type.
loom::components::Div data_grid_cell(loom::components::Div cell, std::size_t row_ix,
                                     const headless::components::data_grid::Column& column,
                                     const std::optional<headless::components::data_grid::CellValue>& value,
                                     loom::app::App& app);

}  // namespace quorvel_ui::components::data_grid
