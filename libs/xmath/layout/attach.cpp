// Scripts and limits. Scripts follow the MATH table's superscript and
// subscript shifts, the gap between the two and the space after them, the
// base's italics correction and the glyphs' corner kerns; a base with
// limits takes them centred above and below it.
#include <algorithm>
#include <limits>

#include "xmath/layout/math.h"
#include "xmath/layout/row.h"

namespace xmath::layout {

namespace {

using eval::Content;

constexpr double kNone = -std::numeric_limits<double>::infinity();

struct Scripts {
  std::optional<Fragment> sup;
  std::optional<Fragment> sub;
};

// The prime marks: one character for up to four.
std::u32string primes_text(int count) {
  static constexpr char32_t kPrimes[] {U'′', U'″', U'‴', U'⁗'};
  if (count <= 4) return std::u32string(1, kPrimes[count - 1]);
  return std::u32string(static_cast<std::size_t>(count), U'′');
}

std::optional<Fragment> script(const Context& ctx, const std::optional<Content>& content, const Style& style,
                               int primes = 0) {
  if (!content && primes == 0) return std::nullopt;
  std::vector<Fragment> fragments;
  if (primes > 0)
    for (char32_t c : primes_text(primes)) fragments.push_back(ctx.glyph(c, style, Class::Ord));
  if (content) lay_out_math(ctx, *content, style, fragments);
  return row_fragment(std::move(fragments), ctx, style);
}

// The kern between a base's corner and a script's opposite corner: the
// least cut-in found at the two heights where they meet (heights above the
// base's baseline; the script's baseline stands at `shift`).
double corner_kern(const Context& ctx, const Fragment& base, Corner base_corner, const Fragment& script,
                   Corner script_corner, double shift, double h1, double h2) {
  double best = kNone;
  for (double h : {h1, h2}) best = std::max(best, ctx.kern(base, base_corner, h) + ctx.kern(script, script_corner, h - shift));
  return best;
}

Fragment with_limits(const Context& ctx, Fragment base, const std::optional<Content>& top,
                     const std::optional<Content>& bottom, const Style& style) {
  std::optional<Fragment> upper = script(ctx, top, style.for_superscript());
  std::optional<Fragment> lower = script(ctx, bottom, style.for_subscript());
  const double delta = base.italics / 2;
  const double center = base.width / 2;
  double left = 0;
  double right = base.width;
  double upper_baseline = 0;
  double lower_baseline = 0;
  if (upper) {
    const double rise = std::max(ctx.constant(Constant::UpperLimitBaselineRiseMin, style),
                                 ctx.constant(Constant::UpperLimitGapMin, style) + upper->descent);
    upper_baseline = -(base.ascent + rise);
    left = std::min(left, center + delta - upper->width / 2);
    right = std::max(right, center + delta + upper->width / 2);
  }
  if (lower) {
    const double drop = std::max(ctx.constant(Constant::LowerLimitBaselineDropMin, style),
                                 ctx.constant(Constant::LowerLimitGapMin, style) + lower->ascent);
    lower_baseline = base.descent + drop;
    left = std::min(left, center - delta - lower->width / 2);
    right = std::max(right, center - delta + lower->width / 2);
  }
  const double ascent = upper ? upper->ascent - upper_baseline : base.ascent;
  const double descent = lower ? lower_baseline + lower->descent : base.descent;
  frame::Frame out({right - left, ascent + descent}, ascent);
  const Class cls = base.cls;
  const double base_width = base.width;
  place(out, {-left, ascent}, std::move(base));
  if (upper) {
    const double w = upper->width;
    place(out, {-left + center + delta - w / 2, ascent + upper_baseline}, std::move(*upper));
  }
  if (lower) {
    const double w = lower->width;
    place(out, {-left + center - delta - w / 2, ascent + lower_baseline}, std::move(*lower));
  }
  Fragment result = frame_fragment(std::move(out), cls, style.size);
  result.accent_attach = -left + base_width / 2;
  return result;
}

// The vertical shifts of a pair of scripts (either may be missing).
std::pair<double, double> shifts(const Context& ctx, const Fragment& base, const Fragment* sup, const Fragment* sub,
                                 const Style& style) {
  double up = 0;
  double down = 0;
  // A base that is a box, not one glyph, holds its scripts near its top
  // and bottom; a large operator counts as one (centred on the axis, as
  // TeX boxes it), even when its glyph needed no shift.
  const bool boxed = base.kind != Fragment::Kind::Glyph || base.cls == Class::Op;
  if (sup) {
    up = std::max(ctx.constant(style.cramped ? Constant::SuperscriptShiftUpCramped : Constant::SuperscriptShiftUp, style),
                  sup->descent + ctx.constant(Constant::SuperscriptBottomMin, style));
    if (boxed) up = std::max(up, base.ascent - ctx.constant(Constant::SuperscriptBaselineDropMax, style));
  }
  if (sub) {
    down = std::max(ctx.constant(Constant::SubscriptShiftDown, style),
                    sub->ascent - ctx.constant(Constant::SubscriptTopMax, style));
    if (boxed) down = std::max(down, base.descent + ctx.constant(Constant::SubscriptBaselineDropMin, style));
  }
  if (sup && sub) {
    const double gap = (up - sup->descent) - (sub->ascent - down);
    const double gap_min = ctx.constant(Constant::SubSuperscriptGapMin, style);
    if (gap < gap_min) {
      const double increase = gap_min - gap;
      const double sup_room = ctx.constant(Constant::SuperscriptBottomMaxWithSubscript, style) - (up - sup->descent);
      const double sup_share = std::clamp(sup_room, 0.0, increase);
      up += sup_share;
      down += increase - sup_share;
    }
  }
  return {up, down};
}

}  // namespace

Fragment lay_out_attach(const Context& ctx, const eval::Attach& node, const Style& style) {
  Fragment base = math_fragment(ctx, node.base, style);
  const bool limits = base.limits || node.limits == eval::AttachLimits::Always ||
                      (node.limits == eval::AttachLimits::Display && style.size == eval::MathSize::Display);

  std::optional<Content> sup_content = node.tr;
  std::optional<Content> sub_content = node.br;
  if (limits) {
    if (node.t || node.b) base = with_limits(ctx, std::move(base), node.t, node.b, style);
  } else {
    if (!sup_content) sup_content = node.t;
    if (!sub_content) sub_content = node.b;
  }

  const Style sup_style = style.for_superscript();
  const Style sub_style = style.for_subscript();
  std::optional<Fragment> sup = script(ctx, sup_content, sup_style, node.primes);
  std::optional<Fragment> sub = script(ctx, sub_content, sub_style);
  std::optional<Fragment> pre_sup = script(ctx, node.tl, sup_style);
  std::optional<Fragment> pre_sub = script(ctx, node.bl, sub_style);
  if (!sup && !sub && !pre_sup && !pre_sub) return base;

  auto [up, down] = shifts(ctx, base, sup ? &*sup : nullptr, sub ? &*sub : nullptr, style);
  auto [pre_up, pre_down] = shifts(ctx, base, pre_sup ? &*pre_sup : nullptr, pre_sub ? &*pre_sub : nullptr, style);
  const double space_after = ctx.constant(Constant::SpaceAfterScript, style);

  // An integral's scripts: the upper at its advance, the lower tucked in
  // under its italics correction. Any other base puts the superscript
  // past its italics correction.
  const bool large = base.cls == Class::Op && base.text_like;
  double sup_x = large ? base.width : base.width + base.italics;
  double sub_x = large ? base.width - base.italics : base.width;
  if (sup)
    sup_x += corner_kern(ctx, base, Corner::TopRight, *sup, Corner::BottomLeft, up, up - sup->descent, base.ascent);
  if (sub)
    sub_x += corner_kern(ctx, base, Corner::BottomRight, *sub, Corner::TopLeft, -down, sub->ascent - down, -base.descent);

  double pre_width = 0;
  if (pre_sup) pre_width = std::max(pre_width, pre_sup->width + space_after);
  if (pre_sub) pre_width = std::max(pre_width, pre_sub->width + space_after);

  double right = base.width;
  if (sup) right = std::max(right, sup_x + sup->width + space_after);
  if (sub) right = std::max(right, sub_x + sub->width + space_after);

  double ascent = base.ascent;
  double descent = base.descent;
  if (sup) ascent = std::max(ascent, up + sup->ascent);
  if (sub) descent = std::max(descent, down + sub->descent);
  if (pre_sup) ascent = std::max(ascent, pre_up + pre_sup->ascent);
  if (pre_sub) descent = std::max(descent, pre_down + pre_sub->descent);

  frame::Frame out({pre_width + right, ascent + descent}, ascent);
  const Class cls = base.cls;
  const double attach = pre_width + base.accent_attach;
  if (pre_sup) {
    const double w = pre_sup->width;
    place(out, {pre_width - space_after - w, ascent - pre_up}, std::move(*pre_sup));
  }
  if (pre_sub) {
    const double w = pre_sub->width;
    place(out, {pre_width - space_after - w, ascent + pre_down}, std::move(*pre_sub));
  }
  place(out, {pre_width, ascent}, std::move(base));
  if (sup) place(out, {pre_width + sup_x, ascent - up}, std::move(*sup));
  if (sub) place(out, {pre_width + sub_x, ascent + down}, std::move(*sub));
  Fragment result = frame_fragment(std::move(out), cls, style.size);
  result.accent_attach = attach;
  return result;
}

}  // namespace xmath::layout
