/*
 * Turns the evaluated content tree into fragments appended to a list the caller owns. The walk
 * picks a branch by node type, handles atoms, spaces and style changes here, and hands fractions,
 * roots, tables and the like to their own functions, which set their parts by coming back through
 * the same entry points. Sequences and style switches append to the enclosing list, so spacing and
 * line breaks are settled by the row around them, whereas math_fragment closes a subtree into one
 * fragment. Styles go down as modified copies, so a change ends with its subtree.
 */
#include "xmath/layout/math.h"

#include <cmath>
#include <numbers>

#include "xmath/eval/math_class.h"
#include "xmath/layout/alphanumerics.h"
#include "xmath/layout/row.h"
#include "xstd/stack_guard.h"
#include "xstd/string_utf.h"

namespace xmath::layout {

namespace {

using namespace eval;

frame::Solid solid(const Rgba8& c) {
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// A large operator is centred on the axis; in display style it takes the
// font's display size first.
Fragment large_operator(const Context& ctx, Fragment glyph, const Style& style) {
  if (style.size == MathSize::Display) {
    const double min_height = ctx.constant(Constant::DisplayOperatorMinHeight, style);
    // The target is the larger of the font's minimum and √2 times the plain glyph: a glyph 10 high
    // with a minimum of 12 asks for about 14.1.
    glyph = ctx.stretch(glyph, Axis::Vertical, std::max(min_height, glyph.height() * std::numbers::sqrt2), 0);
  }
  return centred_on_axis(ctx, std::move(glyph), style);
}

// Each code point becomes a glyph after the style's mapping. One glyph is passed on as it is, so
// scripts and accents can still read it; several are joined into one frame.
void lay_out_atom(const Context& ctx, const Atom& atom, const Style& style, std::vector<Fragment>& out) {
  const Class cls = class_of(atom.cls);
  std::vector<Fragment> glyphs;
  for (std::size_t at = 0; at < atom.text.size();) {
    char32_t c = 0;
    // Advances by at least one byte, so the loop ends even if decoding consumes nothing.
    at += std::max<std::size_t>(1, xstd::string_utf::decode_char(atom.text, at, c));
    glyphs.push_back(ctx.glyph(styled_char(c, style.variant, style.bold, style.italic), style, cls));
  }
  if (glyphs.empty()) return;
  if (glyphs.size() == 1) {
    Fragment glyph = std::move(glyphs.front());
    // Only an operator whose glyph still has the text's own character is enlarged; one that the
    // style mapped to another character stays at its plain size.
    if (cls == Class::Op && glyph.glyph && glyph.glyph->c == single_char(atom.text)) {
      out.push_back(large_operator(ctx, std::move(glyph), style));
      return;
    }
    out.push_back(std::move(glyph));
    return;
  }
  // A number: its digits side by side, one atom.
  for (Fragment& g : glyphs) g.cls = Class::Ord;
  // The glyphs were made Ord because the row adds no space between two Ord atoms, while two Op or
  // two Punct glyphs would get a thin one.
  Fragment number = row_fragment(std::move(glyphs), ctx, style);
  // The joined row comes back as Ord, so the atom's real class is put back for spacing against its
  // neighbours.
  number.cls = cls;
  out.push_back(std::move(number));
}

// Overrides only what the node sets; the rest, fill and text size included, is inherited.
Style styled(const MathStyle& node, const Style& style) {
  Style out = style;
  if (node.size) {
    out.size = *node.size;
    // Display and text style are not cramped; a style switch starts afresh.
    out.cramped = false;
  }
  if (node.variant) out.variant = *node.variant;
  if (node.bold) out.bold = *node.bold;
  if (node.italic) out.italic = *node.italic;
  return out;
}

// Keeps the width, ascent, descent and class, so the neighbours stay where they would be, but
// draws nothing.
Fragment hidden(Fragment fragment) {
  frame::Frame empty({fragment.width, fragment.height()}, fragment.ascent);
  Fragment out = fragment;
  out.kind = Fragment::Kind::Frame;
  out.glyph.reset();
  out.frame = std::move(empty);
  return out;
}

// May append no fragment, one or several; callers that need exactly one go through math_fragment.
void dispatch(const Context& ctx, const Content& content, const Style& style, std::vector<Fragment>& out) {
  std::visit(
      [&](const auto& node) {
        using T = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<T, Atom>) {
          lay_out_atom(ctx, node, style, out);
        } else if constexpr (std::is_same_v<T, TextRun>) {
          if (!node.text.empty()) out.push_back(ctx.text(node.text, style));
        } else if constexpr (std::is_same_v<T, Space>) {
          // Math has no word spaces: its spacing comes from the classes.
        } else if constexpr (std::is_same_v<T, HSpace>) {
          Fragment space = Fragment::space(ctx.resolve(node.amount, style));
          // The row does not count this as an atom, so the class spacing between the atoms on
          // either side is still added on top of the amount.
          space.spacing_neutral = true;
          out.push_back(std::move(space));
        } else if constexpr (std::is_same_v<T, Linebreak> || std::is_same_v<T, Parbreak>) {
          // Only a marker: the row that receives the list splits its lines there.
          out.push_back(Fragment::marker(Fragment::Kind::Linebreak));
        } else if constexpr (std::is_same_v<T, AlignPoint>) {
          out.push_back(Fragment::marker(Fragment::Kind::Align));
        } else if constexpr (std::is_same_v<T, Sequence>) {
          for (const Content& child : node.children) lay_out_math(ctx, child, style, out);
        } else if constexpr (std::is_same_v<T, Frac>) {
          out.push_back(lay_out_frac(ctx, node.num, node.den, true, style));
        } else if constexpr (std::is_same_v<T, Binom>) {
          out.push_back(lay_out_frac(ctx, node.upper, node.lower, false, style));
        } else if constexpr (std::is_same_v<T, Root>) {
          out.push_back(lay_out_root(ctx, node, style));
        } else if constexpr (std::is_same_v<T, Attach>) {
          out.push_back(lay_out_attach(ctx, node, style));
        } else if constexpr (std::is_same_v<T, Limits>) {
          Fragment body = math_fragment(ctx, node.body, style);
          // Display mode depends on the size in force here, so the same node gives true in display
          // style and false in text style.
          body.limits = node.mode == AttachLimits::Always ||
                        (node.mode == AttachLimits::Display && style.size == MathSize::Display);
          out.push_back(std::move(body));
        } else if constexpr (std::is_same_v<T, LeftRight>) {
          out.push_back(lay_out_lr(ctx, node, style));
        } else if constexpr (std::is_same_v<T, Mid>) {
          char32_t c = single_char(node.delim);
          // Leaves only the visitor: a delimiter that is not a single character appends nothing.
          if (!c) return;
          Fragment glyph = ctx.glyph(c, style, Class::Rel);
          // lay_out_lr leaves flagged glyphs out of its measurement and replaces them with
          // stretched ones; elsewhere the glyph keeps its natural size.
          glyph.mid = true;
          out.push_back(std::move(glyph));
        } else if constexpr (std::is_same_v<T, Accent>) {
          out.push_back(lay_out_accent(ctx, node, style));
        } else if constexpr (std::is_same_v<T, UnderOver>) {
          out.push_back(lay_out_under_over(ctx, node, style));
        } else if constexpr (std::is_same_v<T, Matrix>) {
          out.push_back(lay_out_matrix(ctx, node, style));
        } else if constexpr (std::is_same_v<T, Cases>) {
          out.push_back(lay_out_cases(ctx, node, style));
        } else if constexpr (std::is_same_v<T, Cancel>) {
          out.push_back(lay_out_cancel(ctx, node, style));
        } else if constexpr (std::is_same_v<T, MathStyle>) {
          lay_out_math(ctx, node.body, styled(node, style), out);
        } else if constexpr (std::is_same_v<T, ClassOverride>) {
          Fragment body = math_fragment(ctx, node.body, style);
          // Set after the body is laid out, so it changes the spacing around the body and not
          // within it.
          body.cls = class_of(node.cls);
          out.push_back(std::move(body));
        } else if constexpr (std::is_same_v<T, Op>) {
          Style upright = style;
          upright.italic = false;
          Fragment body = math_fragment(ctx, node.body, upright);
          body.cls = Class::Op;
          out.push_back(std::move(body));
        } else if constexpr (std::is_same_v<T, Grid>) {
          out.push_back(lay_out_grid(ctx, node, style));
        } else if constexpr (std::is_same_v<T, Pad>) {
          out.push_back(lay_out_pad(ctx, node, style));
        } else if constexpr (std::is_same_v<T, Boxed>) {
          out.push_back(lay_out_boxed(ctx, node, style));
        } else if constexpr (std::is_same_v<T, Hide>) {
          out.push_back(hidden(math_fragment(ctx, node.body, style)));
        } else if constexpr (std::is_same_v<T, Equation>) {
          lay_out_math(ctx, node.body, node.block ? style.with_size(MathSize::Display) : style, out);
        } else if constexpr (std::is_same_v<T, TextStyle>) {
          Style inner = style;
          // The em part is relative to the surrounding text size, so nested sizes compound: 2pt +
          // 1.5em inside size 10 gives 17.
          if (node.size) inner.text_size = node.size->pt + node.size->em * style.text_size;
          if (node.fill) inner.fill = solid(*node.fill);
          lay_out_math(ctx, node.body, inner, out);
        }
      },
      content.node().kind);
}

}  // namespace

void lay_out_math(const Context& ctx, const Content& content, const Style& style, std::vector<Fragment>& out) {
  // Nested content recurses through this call, directly or by math_fragment, so the stack guard
  // applies at every level of the tree.
  xstd::with_enough_stack([&] { dispatch(ctx, content, style, out); });
}

// Empty content still yields a fragment, an Ord frame of no size. A single glyph or frame keeps
// its own class and flags; anything else becomes an Ord frame.
Fragment math_fragment(const Context& ctx, const Content& content, const Style& style) {
  std::vector<Fragment> fragments;
  lay_out_math(ctx, content, style, fragments);
  return row_fragment(std::move(fragments), ctx, style);
}

Fragment centred_on_axis(const Context& ctx, Fragment fragment, const Style& style) {
  const double axis = ctx.constant(Constant::AxisHeight, style);
  // Half the difference of ascent and descent is how far the middle lies above the baseline. With
  // ascent 8, descent 2 and axis 2.5 the shift is 0.5, giving 7.5 and 2.5: the height is still 10
  // and the middle is now at 2.5.
  const double shift = (fragment.ascent - fragment.descent) / 2 - axis;
  if (shift == 0) return fragment;
  // The frame keeps its top; only the baseline moves. A glyph becomes its
  // frame but keeps what scripts read of it.
  frame::Frame moved = to_frame(fragment);
  fragment.ascent -= shift;
  fragment.descent += shift;
  moved.set_baseline(fragment.ascent);
  fragment.kind = Fragment::Kind::Frame;
  // Dropped only after to_frame has read it above.
  fragment.glyph.reset();
  fragment.frame = std::move(moved);
  return fragment;
}

void push_rule(frame::Frame& frame, double x, double top, double width, double thickness, const Style& style) {
  // Written as negated comparisons so that a NaN size is turned away along with zero and negative
  // ones.
  if (!(width > 0) || !(thickness > 0)) return;
  frame.push({x, top}, frame::ShapeItem {frame::Rect {width, thickness}, frame::Paint(style.fill), std::nullopt});
}

}  // namespace xmath::layout
