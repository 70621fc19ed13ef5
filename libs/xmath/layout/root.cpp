// Radicals: the radical sign grown to cover the cramped radicand, the
// rule along its top, the degree in script-script style tucked into the
// sign's crook; all by the MATH table's radical constants.
#include <algorithm>

#include "xmath/layout/math.h"
#include "xmath/layout/row.h"

namespace xmath::layout {

Fragment lay_out_root(const Context& ctx, const eval::Root& root, const Style& style) {
  const bool display = style.size == eval::MathSize::Display;
  Fragment radicand = math_fragment(ctx, root.radicand, style.cramped_style());
  const double thickness = ctx.constant(Constant::RadicalRuleThickness, style);
  const double extra_ascender = ctx.constant(Constant::RadicalExtraAscender, style);
  double gap = ctx.constant(display ? Constant::RadicalDisplayStyleVerticalGap : Constant::RadicalVerticalGap, style);

  Fragment sign = ctx.glyph(U'√', style, Class::Ord);
  sign = ctx.stretch(sign, Axis::Vertical, radicand.height() + gap + thickness, 0);
  const double sign_height = sign.height();
  // The radicand sits in the middle of the room a taller sign leaves.
  const double room = sign_height - (radicand.height() + gap + thickness);
  if (room > 0) gap += room / 2;

  // Positions from the radicand's baseline, y downwards.
  const double rule_top = -(radicand.ascent + gap + thickness);
  const double sign_baseline = rule_top + sign.ascent;
  const double sign_bottom = rule_top + sign_height;

  double sign_x = 0;
  std::optional<Fragment> degree;
  double degree_baseline = 0;
  if (root.index && !root.index->empty()) {
    degree = math_fragment(ctx, *root.index, style.with_size(eval::MathSize::ScriptScript));
    const double before = ctx.constant(Constant::RadicalKernBeforeDegree, style);
    const double after = ctx.constant(Constant::RadicalKernAfterDegree, style);
    const double raise = ctx.raw_constant(Constant::RadicalDegreeBottomRaisePercent) / 100 * sign_height;
    degree_baseline = sign_bottom - raise - degree->descent;
    sign_x = std::max(0.0, before + degree->width + after);
  }

  double ascent = -rule_top + extra_ascender;
  double descent = std::max(radicand.descent, sign_bottom);
  if (degree) ascent = std::max(ascent, degree->ascent - degree_baseline);
  const double radicand_x = sign_x + sign.width;
  const double width = radicand_x + radicand.width;
  frame::Frame out({width, ascent + descent}, ascent);
  if (degree) {
    const double before = ctx.constant(Constant::RadicalKernBeforeDegree, style);
    place(out, {std::max(0.0, before), ascent + degree_baseline}, std::move(*degree));
  }
  const double radicand_width = radicand.width;
  place(out, {sign_x, ascent + sign_baseline}, std::move(sign));
  push_rule(out, radicand_x, ascent + rule_top, radicand_width, thickness, style);
  place(out, {radicand_x, ascent}, std::move(radicand));
  return frame_fragment(std::move(out), Class::Ord, style.size);
}

}  // namespace xmath::layout
