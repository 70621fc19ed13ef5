// Left-right groups: delimiters (and the middle ones between them)
// stretched by the font's variants, then its assemblies, to cover the body
// symmetrically about the axis, or to a size asked for.
#include <algorithm>

#include "xmath/eval/math_class.h"
#include "xmath/layout/math.h"
#include "xmath/layout/row.h"
#include "xstd/string_utf.h"

namespace xmath::layout {

namespace {
// TeX's delimiter shortfall, as a share of the em: a delimiter may fall
// this much short of what it covers.
constexpr double kShortFall = 0.1;
}  // namespace

Fragment stretched_delimiter(const Context& ctx, std::string_view delimiter, double height, const Style& style,
                             Class cls) {
  char32_t c = eval::single_char(delimiter);
  if (delimiter == "||") c = U'‖';
  if (!c || c == U'\u200b') {
    Fragment null = frame_fragment(frame::Frame({0, 0}, 0), cls, style.size);
    return null;
  }
  Fragment glyph = ctx.glyph(c, style, cls);
  glyph = ctx.stretch(glyph, Axis::Vertical, height, kShortFall * ctx.em(style));
  return centred_on_axis(ctx, std::move(glyph), style);
}

Fragment lay_out_lr(const Context& ctx, const eval::LeftRight& lr, const Style& style) {
  std::vector<Fragment> body;
  lay_out_math(ctx, lr.body, style, body);
  // Lines inside the group are set first; the delimiters cover them all.
  if (std::any_of(body.begin(), body.end(), [](const Fragment& f) { return f.kind == Fragment::Kind::Linebreak; })) {
    Fragment lines = row_fragment(std::move(body), ctx, style);
    body.clear();
    body.push_back(std::move(lines));
  }
  const double axis = ctx.constant(Constant::AxisHeight, style);
  double height = 0;
  if (lr.size) {
    height = ctx.resolve(*lr.size, style);
  } else {
    double extent = 0;
    for (const Fragment& f : body)
      if (!f.mid) extent = std::max({extent, f.ascent - axis, f.descent + axis});
    height = 2 * extent;
  }
  for (Fragment& f : body)
    if (f.mid && f.glyph) {
      std::string text;
      xstd::string_utf::append_char(text, f.glyph->c);
      f = stretched_delimiter(ctx, text, height, style, Class::Rel);
      f.mid = true;
    }
  std::vector<Fragment> parts;
  parts.reserve(body.size() + 2);
  parts.push_back(stretched_delimiter(ctx, lr.left, height, style, Class::Open));
  for (Fragment& f : body) parts.push_back(std::move(f));
  parts.push_back(stretched_delimiter(ctx, lr.right, height, style, Class::Close));
  return frame_fragment(build_row(std::move(parts), ctx, style), Class::Ord, style.size);
}

}  // namespace xmath::layout
