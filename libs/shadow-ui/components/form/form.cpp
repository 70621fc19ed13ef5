/*
 * Gives form, dialog and drawer text its type and spacing from the theme. The title, section and
 * field name styles set their own spacing, if they have one, and share one helper for font size,
 * line height, weight and colour.
 */
#include "shadow-ui/components/form/form.h"

#include "headless/components/actions_row.h"
#include "headless/components/kit_style.h"

namespace shadow_ui::components::form {

namespace {
using loom::style::StyleRefinement;
namespace ks = headless::components::kit_style;

// Font size step, line height step, weight (0 leaves it unset).
StyleRefinement text(StyleRefinement r, const theme::Theme& t, std::size_t font, std::size_t line, float weight) {
  // Steps count from one and the arrays from zero, so step 3 reads index 2; a step of 0 would wrap
  // around and must not be passed.
  r.text.font_size = ks::px_absolute(t.font_sizes[font - 1]);
  r.text.line_height = ks::px_definite(t.line_heights[line - 1]);
  if (weight > 0) r.text.font_weight = loom::style::FontWeight { weight };
  r.text.color = t.polychromy().muted_scale.step(12);
  return r;
}
}  // namespace

StyleRefinement shadow_ui_form_field_name(StyleRefinement r, const theme::Theme& t) {
  r.padding.bottom = ks::px_definite(t.space[1]);
  return text(std::move(r), t, 3, 3, 500);
}

StyleRefinement shadow_ui_dialog_title(StyleRefinement r, const theme::Theme& t) {
  r.margin.bottom = ks::px_length(t.space[2]);
  return text(std::move(r), t, 5, 5, 700);
}

StyleRefinement shadow_ui_dialog_section(StyleRefinement r, const theme::Theme& t) {
  r.margin.bottom = ks::px_length(t.space[3]);
  // Weight 0 keeps whatever weight the incoming refinement carries.
  return text(std::move(r), t, 2, 2, 0);
}

// The dialog title's type without its bottom margin.
StyleRefinement shadow_ui_drawer_title(StyleRefinement r, const theme::Theme& t) { return text(std::move(r), t, 5, 5, 700); }

StyleRefinement form_actions_section(StyleRefinement r, const theme::Theme& t) {
  r = headless::components::actions_row(std::move(r), t.space[1]);
  // Applied after the shared row, so these three sides hold over whatever it set.
  r.padding.left = ks::px_definite(t.space[5]);
  r.padding.right = ks::px_definite(t.space[5]);
  r.padding.bottom = ks::px_definite(t.space[4]);
  return r;
}

}  // namespace shadow_ui::components::form
