/*
 * Builds fragments and turns them back into frames. A glyph becomes a frame holding one text item,
 * a finished frame is handed over as it is, and the remaining kinds become empty frames of the
 * same size.
 */
#include "xmath/layout/fragment.h"

#include "xmath/font/font.h"

namespace xmath::layout {

namespace {

// Needs fragment.glyph to be set, as it is dereferenced unchecked.
frame::Frame glyph_frame(const Fragment& fragment) {
  frame::Frame out({fragment.width, fragment.height()}, fragment.ascent);
  const GlyphPiece& g = *fragment.glyph;
  // The advance is stored per unit of font size: width 6 at size 12 gives 0.5. Size 0 would divide
  // by zero.
  const double advance = g.size > 0 ? fragment.width / g.size : 0;
  out.push({0, fragment.ascent}, frame::TextItem {g.font, g.size, g.fill, {{g.id, advance, 0, 0, 0}}, std::nullopt});
  return out;
}

}  // namespace

Fragment Fragment::space(double width) {
  Fragment out;
  out.kind = Kind::Space;
  out.width = width;
  return out;
}

Fragment Fragment::marker(Kind kind) {
  Fragment out;
  out.kind = kind;
  return out;
}

frame::Frame to_frame(const Fragment& fragment) {
  switch (fragment.kind) {
    case Fragment::Kind::Glyph: return glyph_frame(fragment);
    case Fragment::Kind::Frame: return fragment.frame;
    default: return frame::Frame({fragment.width, fragment.height()}, fragment.ascent);
  }
}

frame::Frame to_frame(Fragment&& fragment) {
  if (fragment.kind == Fragment::Kind::Frame) return std::move(fragment.frame);
  return to_frame(static_cast<const Fragment&>(fragment));
}

Fragment frame_fragment(frame::Frame frame, Class cls, eval::MathSize style) {
  Fragment out;
  out.kind = Fragment::Kind::Frame;
  out.cls = cls;
  out.style = style;
  // The metrics must be read before the frame is moved away below.
  out.width = frame.width();
  out.ascent = frame.baseline();
  out.descent = frame.height() - frame.baseline();
  out.accent_attach = out.width / 2;
  out.frame = std::move(frame);
  return out;
}

}  // namespace xmath::layout
