/*
 * Fills a data grid's five style slots from the theme. Colours and metrics are first read into
 * locals and then captured by value, so the stored closures hold no reference to the theme. A
 * changed theme therefore shows only after the function is called again.
 */
#include "shadow-ui/components/data_grid/data_grid.h"

#include "headless/components/kit_style.h"
#include "headless/components/toast_frame.h"

namespace shadow_ui::components::data_grid {

namespace {
namespace ks = headless::components::kit_style;
using loom::style::StyleRefinement;

// Adapts a fill that edits a refinement in place to the grid's form, which takes one and returns
// it. The closure is not mutable, so the fill must be callable as const.
template <class F>
headless::components::data_grid::StyleModifier modifier(F fill) {
  return [fill = std::move(fill)](StyleRefinement r) {
    fill(r);
    return r;
  };
}
}  // namespace

void shadow_ui_data_grid_styles(headless::components::data_grid::DataGridSettings& settings, const theme::Theme& t) {
  const auto& scheme = t.polychromy();
  const color::Hsla line = scheme.border;
  const color::Hsla head = scheme.muted;
  const color::Hsla text = scheme.foreground;
  const float radius = t.radius(theme::RadiusKind::Medium, 0);
  const float pad = t.space[2];
  const float font_size = t.font_sizes[1];
  const float line_height = t.line_heights[1];
  const float weight = t.font_weights[2];
  settings.outer_style = modifier([line, radius](StyleRefinement& r) {
    headless::components::border_all(r, 1);
    r.border_color = line;
    ks::set_corner_radii(r, radius);
  });
  // Left unwrapped because the head row and body row modifiers call it from inside their own
  // fills; each holds its own copy.
  auto body_text = [text, font_size, line_height](StyleRefinement& r) {
    r.text.color = text;
    r.text.font_size = ks::px_absolute(font_size);
    r.text.line_height = ks::px_definite(line_height);
  };
  settings.head_row_style = modifier([line, head, weight, body_text](StyleRefinement& r) {
    headless::components::border_all(r, 0);
    r.background = ks::solid(head);
    body_text(r);
    r.text.font_weight = loom::style::FontWeight {weight};
    // The offset of -1 draws a 1 px line along the bottom edge. A shadow takes no layout space, so
    // the row's height stays as it is, unlike with a border.
    r.box_shadow = std::vector<loom::style::BoxShadow> {ks::inset(line, 0, -1, 0, 0)};
  });
  settings.head_cell_style = modifier([line, pad](StyleRefinement& r) {
    r.padding.top = ks::px_definite(pad);
    r.padding.bottom = ks::px_definite(pad);
    r.padding.left = ks::px_definite(pad);
    r.padding.right = ks::px_definite(pad);
    r.border_widths.right = ks::px_absolute(1);
    r.border_color = line;
  });
  settings.row_style = modifier([line, body_text](StyleRefinement& r) {
    body_text(r);
    r.box_shadow = std::vector<loom::style::BoxShadow> {ks::inset(line, 0, -1, 0, 0)};
  });
  // Unlike the head cell, this sets no vertical padding, so the grid's own row height is not added
  // to here.
  settings.cell_style = modifier([line, pad](StyleRefinement& r) {
    r.padding.left = ks::px_definite(pad);
    r.padding.right = ks::px_definite(pad);
    r.border_widths.right = ks::px_absolute(1);
    r.border_color = line;
  });
}

}  // namespace shadow_ui::components::data_grid
