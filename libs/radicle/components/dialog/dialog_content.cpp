/*
 * Styles a dialog's panel and its title, body, action and field-name sections from the Theme. The
 * panel is installed as a modifier on the dialog's state, whereas the section functions take a
 * refinement, set their own fields and return it for the caller to apply. They share no state and
 * need no order among themselves.
 */
#include "radicle/components/dialog/dialog_content.h"

#include <algorithm>

#include "headless/components/actions_row.h"
#include "headless/components/kit_style.h"

namespace radicle::components::dialog {

namespace {
namespace ks = headless::components::kit_style;
using loom::style::StyleRefinement;

}  // namespace

void fill_dialog_panel(StyleRefinement& r, std::uint8_t size_byte, const theme::Theme& t) {
  // The clamp keeps the padding index at 5 or below. Size 1 pads by space[3] and uses
  // radius_steps[3]; size 3 pads by space[5] and uses radius_steps[4].
  const std::size_t size = std::min<std::size_t>(size_byte, 3);
  const float pad = t.space[size + 2];
  r.padding.top = ks::px_definite(pad);
  r.padding.bottom = ks::px_definite(pad);
  r.padding.left = ks::px_definite(pad);
  r.padding.right = ks::px_definite(pad);
  ks::set_corner_radii(r, t.radius_steps[size < 2 ? 3 : 4]);
  r.background = ks::solid(theme::Theme::panel_background(t.scales));
  // The levels count from 0 here, so index 5 is level 6.
  r.box_shadow = ks::with_level({}, theme::Theme::overlay_shadows(t.scales)[5]);
}

void radicle_dialog_content_styles(headless::components::dialog::DialogState& dialog, std::uint8_t size,
                                   const theme::Theme& t) {
  // Replacing rather than pushing keeps the list from growing when the panel is dressed again at
  // each render.
  ks::replace_modifiers(dialog.content_style, ks::refining_in_place([&](StyleRefinement& r) { fill_dialog_panel(r, size, t); }));
  dialog.center_margin = loom::geometry::px(t.space[3]);
}

StyleRefinement radicle_dialog_top_section(StyleRefinement r, const theme::Theme& t) {
  r.margin.bottom = ks::px_length(t.space[2]);
  r.text.font_size = ks::px_absolute(t.font_sizes[4]);
  r.text.line_height = ks::px_definite(t.line_heights[4]);
  r.text.font_weight = loom::style::FontWeight { static_cast<float>(t.font_weights[4]) };
  r.text.color = theme::gray_scale(t.scales).step(12);
  return r;
}

// Sets no weight, so body text keeps the one it inherits.
StyleRefinement radicle_dialog_body_section(StyleRefinement r, const theme::Theme& t) {
  r.margin.bottom = ks::px_length(t.space[3]);
  r.text.font_size = ks::px_absolute(t.font_sizes[1]);
  r.text.line_height = ks::px_definite(t.line_heights[1]);
  r.text.color = theme::gray_scale(t.scales).step(12);
  return r;
}

StyleRefinement dialog_actions_section(StyleRefinement r, const theme::Theme& t) {
  return headless::components::actions_row(std::move(r), t.space[1]);
}

// Leaves the text colour unset, so the name follows its surroundings, unlike the title and body.
StyleRefinement form_field_name(StyleRefinement r, const theme::Theme& t) {
  r.padding.bottom = ks::px_definite(t.space[1]);
  r.text.font_size = ks::px_absolute(t.font_sizes[2]);
  r.text.line_height = ks::px_definite(t.line_heights[2]);
  r.text.font_weight = loom::style::FontWeight { static_cast<float>(t.font_weights[2]) };
  return r;
}

}  // namespace radicle::components::dialog
