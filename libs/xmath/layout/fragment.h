#pragma once
// The pieces a formula's layout works with before they become frames: a
// glyph of a font (so that attachments can read its italics correction and
// kerns, and delimiters can stretch it), a finished frame, a space, a line
// break or an alignment point. Every piece knows its width, its ascent
// above and descent below the baseline, and the class that spaces it.

#include <cstdint>
#include <memory>
#include <optional>

#include "xmath/eval/content.h"
#include "xmath/frame/frame.h"

namespace xmath::font {
class Font;
}

namespace xmath::layout {

// TeX's atom classes; Inner is what fractions are.
enum class Class : std::uint8_t { Ord, Op, Bin, Rel, Open, Close, Punct, Inner };

Class class_of(eval::MathClass cls);

struct GlyphPiece {
  std::shared_ptr<const font::Font> font;
  std::uint16_t id { 0 };
  // The character it stands for (0 for a glyph of a variant or assembly).
  char32_t c { 0 };
  // The font size it is set in, points.
  double size { 0 };
  frame::Solid fill;
};

struct Fragment {
  enum class Kind : std::uint8_t { Glyph, Frame, Space, Linebreak, Align };

  Kind kind { Kind::Frame };
  Class cls { Class::Ord };
  // The style it was set in (spacing differs in scripts).
  eval::MathSize style { eval::MathSize::Text };
  double width { 0 };
  double ascent { 0 };
  double descent { 0 };
  double italics { 0 };
  // Where a top accent centres over it, from its left edge.
  double accent_attach { 0 };
  // A base that takes its scripts above and below (limits in any style).
  bool limits { false };
  // Laid out from a single character of a math font (scripts read its
  // kerns; an integral's subscript tucks under its italics correction).
  bool text_like { false };
  // A space that does not count as an atom for the spacing between atoms.
  bool spacing_neutral { false };
  // A delimiter that a left-right group around it stretches.
  bool mid { false };
  // Kind::Glyph.
  std::optional<GlyphPiece> glyph;
  // Kind::Frame: its baseline is `ascent` from the top.
  frame::Frame frame;

  double height() const { return ascent + descent; }

  static Fragment space(double width);
  static Fragment marker(Kind kind);
};

// The fragment as a frame whose baseline is its ascent.
frame::Frame to_frame(const Fragment& fragment);
frame::Frame to_frame(Fragment&& fragment);

// A frame as a fragment of `cls`.
Fragment frame_fragment(frame::Frame frame, Class cls, eval::MathSize style);

}  // namespace xmath::layout
