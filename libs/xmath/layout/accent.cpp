// Accents over a cramped base: the mark's attachment point over the base's
// (the MATH table's top accent attachments), the mark at its design height
// over a base up to the accent base height and raised by the rest over a
// taller one; wide bases take a wider variant of the mark.
#include <algorithm>

#include "xmath/layout/math.h"
#include "xmath/layout/row.h"

namespace xmath::layout {

namespace {
// A mark may be this share of an em narrower than its base.
constexpr double kAccentShortFall = 0.5;
}  // namespace

Fragment lay_out_accent(const Context& ctx, const eval::Accent& node, const Style& style) {
  Fragment base = math_fragment(ctx, node.base, style.cramped_style());
  Fragment mark = ctx.glyph(node.mark, style, Class::Ord);
  mark = ctx.stretch(mark, Axis::Horizontal, base.width, kAccentShortFall * ctx.em(style));

  const double raise = std::max(0.0, base.ascent - ctx.constant(Constant::AccentBaseHeight, style));
  const double mark_x = base.accent_attach - mark.accent_attach;
  const double ascent = std::max(base.ascent, raise + mark.ascent);
  const double descent = std::max(base.descent, mark.descent - raise);
  const Class cls = base.cls;
  const double italics = base.italics;
  const double attach = base.accent_attach;
  const double width = base.width;
  frame::Frame out({width, ascent + descent}, ascent);
  place(out, {0, ascent}, std::move(base));
  place(out, {mark_x, ascent - raise}, std::move(mark));
  Fragment result = frame_fragment(std::move(out), cls, style.size);
  result.italics = italics;
  result.accent_attach = attach;
  return result;
}

Fragment lay_out_under_over(const Context& ctx, const eval::UnderOver& node, const Style& style) {
  using eval::LineKind;
  const bool over = node.kind == LineKind::Overline || node.kind == LineKind::Overbrace ||
                    node.kind == LineKind::Overbracket;
  if (node.kind == LineKind::Overline || node.kind == LineKind::Underline) {
    Fragment body = math_fragment(ctx, node.body, over ? style.cramped_style() : style);
    const double gap = ctx.constant(over ? Constant::OverbarVerticalGap : Constant::UnderbarVerticalGap, style);
    const double thickness =
        ctx.constant(over ? Constant::OverbarRuleThickness : Constant::UnderbarRuleThickness, style);
    const double extra = ctx.constant(over ? Constant::OverbarExtraAscender : Constant::UnderbarExtraDescender, style);
    const double ascent = over ? body.ascent + gap + thickness + extra : body.ascent;
    const double descent = over ? body.descent : body.descent + gap + thickness + extra;
    const double width = body.width;
    const double body_ascent = body.ascent;
    const double body_descent = body.descent;
    const Class cls = body.cls;
    frame::Frame out({width, ascent + descent}, ascent);
    place(out, {0, ascent}, std::move(body));
    const double top = over ? ascent - body_ascent - gap - thickness : ascent + body_descent + gap;
    push_rule(out, 0, top, width, thickness, style);
    return frame_fragment(std::move(out), cls, style.size);
  }

  // Braces and brackets, stretched along the body, with the annotation
  // beyond them in script style.
  const double em = ctx.em(style);
  const double gap = 0.25 * em;
  Fragment body = math_fragment(ctx, node.body, style);
  char32_t c = 0;
  switch (node.kind) {
    case LineKind::Overbrace: c = U'⏞'; break;
    case LineKind::Underbrace: c = U'⏟'; break;
    case LineKind::Overbracket: c = U'⎴'; break;
    default: c = U'⎵'; break;
  }
  Fragment brace = ctx.stretch(ctx.glyph(c, style, Class::Ord), Axis::Horizontal, body.width, 0);
  std::optional<Fragment> note;
  if (node.annotation) note = math_fragment(ctx, *node.annotation, over ? style.for_superscript() : style.for_subscript());

  const double width = std::max({body.width, brace.width, note ? note->width : 0.0});
  // Baselines from the body's, y downwards.
  const double brace_baseline = over ? -(body.ascent + gap + brace.descent) : body.descent + gap + brace.ascent;
  double note_baseline = 0;
  if (note)
    note_baseline = over ? brace_baseline - brace.ascent - gap - note->descent
                         : brace_baseline + brace.descent + gap + note->ascent;
  double ascent = body.ascent;
  double descent = body.descent;
  if (over) {
    ascent = note ? note->ascent - note_baseline : brace.ascent - brace_baseline;
  } else {
    descent = note ? note_baseline + note->descent : brace_baseline + brace.descent;
  }
  frame::Frame out({width, ascent + descent}, ascent);
  const double body_width = body.width;
  const double brace_width = brace.width;
  place(out, {(width - body_width) / 2, ascent}, std::move(body));
  place(out, {(width - brace_width) / 2, ascent + brace_baseline}, std::move(brace));
  if (note) {
    const double w = note->width;
    place(out, {(width - w) / 2, ascent + note_baseline}, std::move(*note));
  }
  return frame_fragment(std::move(out), Class::Ord, style.size);
}

}  // namespace xmath::layout
