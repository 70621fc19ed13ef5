/*
 * Fills the five style slots of a data grid's settings from the Theme, a tone and a role. The
 * colours and measures are worked out once, up front, and captured by value in small fill
 * functions, which the modifier helper adapts to the signature the settings expect. A later Theme
 * change therefore shows only after the styles are set again.
 */
#include "radicle/components/data_grid/data_grid.h"

#include <algorithm>

#include "headless/components/kit_style.h"
#include "headless/components/toast_frame.h"

namespace radicle::components::data_grid {

namespace {
namespace ks = headless::components::kit_style;
using loom::style::StyleRefinement;

// The body text of the grid: font step 3 on line height step 3 in gray 12.
void grid_text(StyleRefinement& r, const theme::Theme& t) {
  // These tables count from 0, so index 2 is step 3, while the scale's step(12) counts from 1.
  r.text.font_size = ks::px_absolute(t.font_sizes[2]);
  r.text.line_height = ks::px_definite(t.line_heights[2]);
  r.text.color = theme::gray_scale(t.scales).step(12);
}

// A 1 px line along the bottom, drawn inside the box.
std::vector<loom::style::BoxShadow> bottom_line(color::Hsla line) { return { ks::inset(line, 0, -1, 0, 0) }; }

// Only the right width is set; the other sides keep whatever width they had.
void right_rule(StyleRefinement& r, color::Hsla line) {
  r.border_widths.right = ks::px_absolute(1);
  r.border_color = line;
}

// Turns a fill that edits in place into a function from refinement to refinement. The fill is
// called through a const closure, so it must not change its own captures.
template <class F>
headless::components::data_grid::StyleModifier modifier(F fill) {
  return [fill = std::move(fill)](StyleRefinement r) {
    fill(r);
    return r;
  };
}

}  // namespace

color::Hsla radicle_data_grid_line_color(std::uint8_t tone, theme::ColorRole role, const theme::Theme& t) {
  // Tone 7 is read as 1 and gives 5 + 2 × 1 = a7.
  const int n = std::min<int>(tone, 1);
  return theme::scale_for_color(t.scales, theme::ScaleColor::ByRole, role).alpha_step(5 + 2 * n);
}

void radicle_data_grid_styles(headless::components::data_grid::DataGridSettings& settings, std::uint8_t tone,
                              theme::ColorRole role, const theme::Theme& t) {
  const color::Hsla line = radicle_data_grid_line_color(tone, role, t);
  const float radius = t.radius_steps[3];
  const float pad = t.space[2];
  const color::Hsla head = theme::gray_scale(t.scales).step(2);
  const float weight = t.font_weights[3];
  // The lists outlive this call: each holds the values it needs.
  settings.outer_style = modifier([line, radius](StyleRefinement& r) {
    headless::components::border_all(r, 1);
    r.border_color = line;
    ks::set_corner_radii(r, radius);
  });
  // Built once and copied into both the head row and the body rows, so their text stays alike.
  StyleRefinement text;
  grid_text(text, t);
  settings.head_row_style = modifier([line, head, weight, text](StyleRefinement& r) {
    // Clears the borders so that the inset shadow is the row's only line.
    headless::components::border_all(r, 0);
    r.background = ks::solid(head);
    r.refine(text);
    // The shared text sets no weight, so only the head row gets one here.
    r.text.font_weight = loom::style::FontWeight { weight };
    r.box_shadow = bottom_line(line);
  });
  settings.head_cell_style = modifier([line, pad](StyleRefinement& r) {
    r.padding.top = ks::px_definite(pad);
    r.padding.bottom = ks::px_definite(pad);
    r.padding.left = ks::px_definite(pad);
    r.padding.right = ks::px_definite(pad);
    right_rule(r, line);
  });
  settings.row_style = modifier([line, text](StyleRefinement& r) {
    r.refine(text);
    r.box_shadow = bottom_line(line);
  });
  // Body cells pad only the sides, while head cells pad all four; both use the same value, which
  // keeps the columns' text aligned.
  settings.cell_style = modifier([line, pad](StyleRefinement& r) {
    r.padding.left = ks::px_definite(pad);
    r.padding.right = ks::px_definite(pad);
    right_rule(r, line);
  });
}

}  // namespace radicle::components::data_grid
