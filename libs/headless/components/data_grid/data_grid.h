#pragma once
// DataGrid: a table with a head row of column titles and a vertically
// virtualised list of rows; pinned columns stay at the left, the others
// scroll sideways together (head and every row share one scroll handle)
// and are virtualised inside each row; a column with a resize handle is
// resized by dragging it. What it shows comes from the owner's callbacks.
//
//   DataGrid(ElementId::name("prompts"))
//       .columns([](App&) { return columns; })
//       .row_count([](App&) { return rows.size(); })
//       .render_cell([](Div cell, std::size_t row, const ColumnRenderer& c, Window&, App&) { ... })
//       .into_element();

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "headless/components/component.h"
#include "headless/components/data_grid/row.h"

namespace headless::components::data_grid {

using StyleModifier = std::function<loom::style::StyleRefinement(loom::style::StyleRefinement)>;

struct DataGridSettings {
  std::optional<StyleModifier> outer_style;
  std::optional<StyleModifier> head_row_style;
  std::optional<StyleModifier> head_cell_style;
  std::optional<StyleModifier> row_style;
  std::optional<StyleModifier> cell_style;

  std::function<loom::components::Div(loom::app::App&, loom::window::Window&)> render_empty;
  std::function<std::vector<Column>(loom::app::App&)> columns;
  std::function<std::size_t(loom::app::App&)> row_count;
  std::function<loom::components::Div(std::size_t row, loom::app::App&, loom::window::Window&)> render_row;
  std::function<loom::components::Div(loom::components::Div, const ColumnRenderer&, loom::app::App&,
                                      loom::window::Window&)>
      render_head_cell;
  CellBuilder render_cell;

  float width_min { 10 };
  float width_max { 1200 };
  // 0..3: rows of 26, 30, 32 or 40 px.
  std::uint8_t size { 2 };

  // The defaults the grid holds until the owner replaces them.
  static DataGridSettings defaults();
};

// The value a column resize drag carries: the grid's renderer and the
// column entry as it was when the drag started.
struct ColumnResizeDrag {
  loom::app::EntityId renderer;
  ColumnRenderer column;
};

class DataGrid : public Component<DataGrid> {
 public:
  explicit DataGrid(loom::element::ElementId id);

  DataGrid&& columns(std::function<std::vector<Column>(loom::app::App&)> f) && {
    m_settings.columns = std::move(f);
    return std::move(*this);
  }
  DataGrid&& row_count(std::function<std::size_t(loom::app::App&)> f) && {
    m_settings.row_count = std::move(f);
    return std::move(*this);
  }
  DataGrid&& render_cell(CellBuilder f) && {
    m_settings.render_cell = std::move(f);
    return std::move(*this);
  }
  DataGrid&& width_bounds(float min, float max) && {
    m_settings.width_min = min;
    m_settings.width_max = max;
    return std::move(*this);
  }
  DataGrid&& size(std::uint8_t size) && {
    m_settings.size = size;
    return std::move(*this);
  }
  DataGrid&& renderer(loom::app::Entity<DataGridRenderer> renderer) && {
    m_renderer = std::move(renderer);
    return std::move(*this);
  }
  DataGridSettings& settings() { return m_settings; }

  std::optional<loom::element::ElementId> id() const;
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  loom::element::ElementId m_id;
  std::optional<loom::components::Div> m_base;
  DataGridSettings m_settings;
  std::optional<loom::app::Entity<DataGridRenderer>> m_renderer;
};

// A resize drag moved to `pointer_x`: the dragged column's new width, or
// none when it does not change (also when the column is not resizable).
// The bounds the wrong way round stop the program.
std::optional<float> column_resize_width(const ColumnResizeDrag& drag, float pointer_x, float width_min,
                                         float width_max);

}  // namespace headless::components::data_grid
