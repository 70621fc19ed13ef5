// Fractions and binomials: numerator over denominator, the rule on the
// axis, shifts and gaps from the MATH table (the stack constants for a
// binomial, which has no rule and takes parentheses).
#include <algorithm>

#include "xmath/layout/math.h"
#include "xmath/layout/row.h"

namespace xmath::layout {

// Both parts are laid out before anything is placed, because the shifts depend on their ascents
// and descents. num_shift is measured up from the baseline of the whole and den_shift down from
// it, so the two add directly to the frame's ascent and descent.
Fragment lay_out_frac(const Context& ctx, const eval::Content& num_content, const eval::Content& den_content, bool rule,
                      const Style& style) {
  const bool display = style.size == eval::MathSize::Display;
  // The parts take their own derived styles, while every constant below is read at the surrounding
  // style's size.
  Fragment num = math_fragment(ctx, num_content, style.for_numerator());
  Fragment den = math_fragment(ctx, den_content, style.for_denominator());
  const double axis = ctx.constant(Constant::AxisHeight, style);

  double num_shift = 0;
  double den_shift = 0;
  double thickness = 0;
  if (rule) {
    thickness = ctx.constant(Constant::FractionRuleThickness, style);
    const double shift_up = ctx.constant(
        display ? Constant::FractionNumeratorDisplayStyleShiftUp : Constant::FractionNumeratorShiftUp, style);
    const double shift_down = ctx.constant(
        display ? Constant::FractionDenominatorDisplayStyleShiftDown : Constant::FractionDenominatorShiftDown, style);
    const double num_gap =
        ctx.constant(display ? Constant::FractionNumDisplayStyleGapMin : Constant::FractionNumeratorGapMin, style);
    const double den_gap =
        ctx.constant(display ? Constant::FractionDenomDisplayStyleGapMin : Constant::FractionDenominatorGapMin, style);
    // The numerator's lowest point must clear the rule's upper edge by num_gap. With axis 2.5,
    // thickness 0.4, gap 0.4 and descent 2, the shift is at least 5.1, even if the font asks for
    // 4.
    num_shift = std::max(shift_up, axis + thickness / 2 + num_gap + num.descent);
    // The axis is subtracted here since the rule sits above the baseline, which already gives the
    // denominator that much room.
    den_shift = std::max(shift_down, den.ascent + den_gap + thickness / 2 - axis);
  } else {
    num_shift = ctx.constant(display ? Constant::StackTopDisplayStyleShiftUp : Constant::StackTopShiftUp, style);
    den_shift =
        ctx.constant(display ? Constant::StackBottomDisplayStyleShiftDown : Constant::StackBottomShiftDown, style);
    const double gap_min = ctx.constant(display ? Constant::StackDisplayStyleGapMin : Constant::StackGapMin, style);
    // Distance from the numerator's bottom to the denominator's top, negative when they overlap.
    // Shifts 7 and 4 with descent 2 and ascent 6 give 3; if 5 is required, each shift grows by 1.
    const double gap = (num_shift - num.descent) - (den.ascent - den_shift);
    if (gap < gap_min) {
      num_shift += (gap_min - gap) / 2;
      den_shift += (gap_min - gap) / 2;
    }
  }

  // NOTE: a tenth of an em beside the fraction, as TeX's null delimiters.
  const double pad = 0.1 * ctx.em(style);
  const double inner = std::max(num.width, den.width);
  const double width = inner + 2 * pad;
  const double ascent = num_shift + num.ascent;
  const double descent = den_shift + den.descent;
  frame::Frame out({width, ascent + descent}, ascent);
  // Widths are copied before the fragments are moved into the frame.
  const double num_width = num.width;
  const double den_width = den.width;
  place(out, {pad + (inner - num_width) / 2, ascent - num_shift}, std::move(num));
  place(out, {pad + (inner - den_width) / 2, ascent + den_shift}, std::move(den));
  if (rule) push_rule(out, 0, ascent - axis - thickness / 2, width, thickness, style);
  Fragment stack = frame_fragment(std::move(out), Class::Inner, style.size);
  if (rule) return stack;

  // A binomial: the stack between parentheses that cover it.
  const double extent = 2 * std::max(stack.ascent - axis, stack.descent + axis);
  // The extent is twice the stack's larger reach from the axis, so delimiters centred there cover
  // both ends: ascent 12, descent 6 and axis 2.5 give 19.
  std::vector<Fragment> parts;
  parts.push_back(stretched_delimiter(ctx, "(", extent, style, Class::Open));
  parts.push_back(std::move(stack));
  parts.push_back(stretched_delimiter(ctx, ")", extent, style, Class::Close));
  Fragment out_fragment = frame_fragment(build_row(std::move(parts), ctx, style), Class::Inner, style.size);
  return out_fragment;
}

}  // namespace xmath::layout
