#include "xmath/layout/row.h"

#include <algorithm>
#include <cmath>

namespace xmath::layout {

namespace {

using Kind = Fragment::Kind;

// TeX's table of spaces between atoms (The TeXbook, chapter 18): 1 thin,
// 2 medium, 3 thick; negative entries apply in display and text style only.
constexpr int kSpaces[8][8] {
    // Ord Op  Bin Rel Open Close Punct Inner
    {0, 1, -2, -3, 0, 0, 0, -1},      // Ord
    {1, 1, 0, -3, 0, 0, 0, -1},       // Op
    {-2, -2, 0, 0, -2, 0, 0, -2},     // Bin
    {-3, -3, 0, 0, -3, 0, 0, -3},     // Rel
    {0, 0, 0, 0, 0, 0, 0, 0},         // Open
    {0, 1, -2, -3, 0, 0, 0, -1},      // Close
    {-1, -1, 0, -1, -1, -1, -1, -1},  // Punct
    {-1, 1, -2, -3, -1, 0, -1, -1},   // Inner
};

bool is_atom(const Fragment& f) {
  return (f.kind == Kind::Glyph || f.kind == Kind::Frame) && !f.spacing_neutral;
}

// TeX's rules 5 and 6: a binary atom after nothing, an operator, a binary
// atom, a relation, an opening or a punctuation, or before a relation, a
// closing or a punctuation, or at the end, is ordinary.
void reclassify(std::vector<Fragment>& fragments) {
  Fragment* previous = nullptr;
  for (Fragment& f : fragments) {
    if (f.kind == Kind::Linebreak) {
      if (previous && previous->cls == Class::Bin) previous->cls = Class::Ord;
      previous = nullptr;
      continue;
    }
    if (!is_atom(f)) continue;
    if (f.cls == Class::Bin) {
      if (!previous || previous->cls == Class::Bin || previous->cls == Class::Op || previous->cls == Class::Rel ||
          previous->cls == Class::Open || previous->cls == Class::Punct)
        f.cls = Class::Ord;
    }
    if (previous && previous->cls == Class::Bin &&
        (f.cls == Class::Rel || f.cls == Class::Close || f.cls == Class::Punct))
      previous->cls = Class::Ord;
    previous = &f;
  }
  if (previous && previous->cls == Class::Bin) previous->cls = Class::Ord;
}

// The spaces between atoms inserted before the right-hand atom (after any
// alignment point between them, so that "x &= 1" aligns at the relation's
// space).
std::vector<Fragment> with_spaces(std::vector<Fragment> fragments, const Context& ctx, const Style& style) {
  reclassify(fragments);
  std::vector<Fragment> out;
  out.reserve(fragments.size() * 2);
  const Fragment* previous = nullptr;
  for (Fragment& f : fragments) {
    if (f.kind == Kind::Linebreak) {
      previous = nullptr;
      out.push_back(std::move(f));
      continue;
    }
    if (is_atom(f)) {
      if (previous) {
        double space = atom_space(previous->cls, f.cls, style.size, ctx.em(style));
        if (space != 0) out.push_back(Fragment::space(space));
      }
      out.push_back(std::move(f));
      previous = &out.back();
      // NOTE: `out` never reallocates: it was reserved for twice the input.
      continue;
    }
    out.push_back(std::move(f));
  }
  return out;
}

struct Line {
  std::vector<std::vector<Fragment>> segments;
  double ascent { 0 };
  double descent { 0 };
};

double width_of(const std::vector<Fragment>& segment) {
  double w = 0;
  for (const Fragment& f : segment) w += f.width;
  return w;
}

std::vector<Line> split_lines(std::vector<Fragment> fragments) {
  std::vector<Line> lines(1);
  lines.back().segments.emplace_back();
  for (Fragment& f : fragments) {
    if (f.kind == Kind::Linebreak) {
      lines.emplace_back();
      lines.back().segments.emplace_back();
      continue;
    }
    if (f.kind == Kind::Align) {
      lines.back().segments.emplace_back();
      continue;
    }
    Line& line = lines.back();
    line.ascent = std::max(line.ascent, f.ascent);
    line.descent = std::max(line.descent, f.descent);
    line.segments.back().push_back(std::move(f));
  }
  return lines;
}

void place_segment(frame::Frame& target, double x, double baseline, std::vector<Fragment>& segment) {
  for (Fragment& f : segment) {
    const double w = f.width;
    if (f.kind == Kind::Glyph || f.kind == Kind::Frame) place(target, {x, baseline}, std::move(f));
    x += w;
  }
}

}  // namespace

double atom_space(Class left, Class right, eval::MathSize size, double em) {
  int code = kSpaces[static_cast<int>(left)][static_cast<int>(right)];
  if (code < 0) {
    if (size == eval::MathSize::Script || size == eval::MathSize::ScriptScript) return 0;
    code = -code;
  }
  // Thin, medium and thick: 3, 4 and 5 mu of 1/18 em.
  static constexpr double kMu[] {0, 3, 4, 5};
  return kMu[code] * em / 18;
}

void place(frame::Frame& target, frame::Point at, Fragment&& source) {
  if (source.kind == Kind::Glyph && source.glyph && !target.items().empty()) {
    const GlyphPiece& g = *source.glyph;
    auto& [position, item] = target.mutable_items().back();
    auto* run = std::get_if<frame::TextItem>(&item);
    if (run && run->font == g.font && run->size == g.size && position.y == at.y && !run->glyphs.empty() &&
        std::holds_alternative<frame::Solid>(run->fill) && std::get<frame::Solid>(run->fill) == g.fill && g.size > 0) {
      double pen = position.x;
      for (const frame::Glyph& glyph : run->glyphs) pen += glyph.x_advance * g.size;
      const double gap = at.x - pen;
      if (gap >= -1e-9) {
        run->glyphs.back().x_advance += gap / g.size;
        run->glyphs.push_back({g.id, source.width / g.size, 0, 0, 0});
        return;
      }
    }
  }
  const double ascent = source.ascent;
  target.push_frame({at.x, at.y - ascent}, to_frame(std::move(source)));
}

frame::Frame build_row(std::vector<Fragment> fragments, const Context& ctx, const Style& style) {
  std::vector<Line> lines = split_lines(with_spaces(std::move(fragments), ctx, style));
  if (lines.size() == 1 && lines.front().segments.size() == 1) {
    Line& line = lines.front();
    frame::Frame out({width_of(line.segments.front()), line.ascent + line.descent}, line.ascent);
    place_segment(out, 0, line.ascent, line.segments.front());
    return out;
  }

  // Columns: the widest segment of each; even columns align right, odd
  // ones left. Without alignment points every line is centred.
  std::size_t columns = 0;
  for (const Line& line : lines) columns = std::max(columns, line.segments.size());
  std::vector<double> widths(columns, 0);
  for (const Line& line : lines)
    for (std::size_t i = 0; i < line.segments.size(); ++i) widths[i] = std::max(widths[i], width_of(line.segments[i]));
  double total = 0;
  for (double w : widths) total += w;

  // TeX's aligned rows: 1.2 em apart at least, 0.1 em between boxes that
  // would touch, and 0.3 em more between rows.
  const double em = ctx.em(style);
  std::vector<double> baselines;
  double y = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 0) {
      y = lines[i].ascent;
    } else {
      y += std::max(1.2 * em, lines[i - 1].descent + lines[i].ascent + 0.1 * em) + 0.3 * em;
    }
    baselines.push_back(y);
  }
  const double height = y + lines.back().descent;
  const double axis = ctx.constant(Constant::AxisHeight, style);
  frame::Frame out({total, height}, height / 2 + axis);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Line& line = lines[i];
    if (columns == 1) {
      place_segment(out, (total - width_of(line.segments.front())) / 2, baselines[i], line.segments.front());
      continue;
    }
    double x = 0;
    for (std::size_t c = 0; c < line.segments.size(); ++c) {
      const double w = width_of(line.segments[c]);
      place_segment(out, c % 2 == 0 ? x + widths[c] - w : x, baselines[i], line.segments[c]);
      x += widths[c];
    }
  }
  return out;
}

Fragment row_fragment(std::vector<Fragment> fragments, const Context& ctx, const Style& style) {
  std::size_t atoms = 0;
  bool other = false;
  for (const Fragment& f : fragments) {
    if (f.kind == Kind::Glyph || f.kind == Kind::Frame) {
      ++atoms;
    } else {
      other = true;
    }
  }
  if (atoms == 1 && !other) return std::move(fragments.front());
  Fragment out = frame_fragment(build_row(std::move(fragments), ctx, style), Class::Ord, style.size);
  return out;
}

}  // namespace xmath::layout
