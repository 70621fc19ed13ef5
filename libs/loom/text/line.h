#pragma once
// One laid-out paragraph, unwrapped: the platform text system's answer to a
// line layout, in logical pixels. Glyph x positions run from the start of
// the line, y from the baseline; every index is a UTF-8 byte index into the
// laid-out text.

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "loom/geometry/geometry.h"
#include "loom/text/font.h"
#include "loom/text/glyph_list.h"

namespace loom::text {

// One font run of a paragraph as the line layout takes it.
struct LineLayoutRun {
  std::size_t len { 0 };  // UTF-8 bytes
  FontId font_id {};
  float font_size { 0 };
  float line_height { 0 };
  friend bool operator==(const LineLayoutRun&, const LineLayoutRun&) = default;
  std::string debug() const;
};

struct GlyphRun {
  GlyphList glyphs;
  std::size_t index { 0 };  // own index in the line's items
  FontId font_id {};
  std::size_t len { 0 };    // UTF-8 bytes covered
  std::size_t start { 0 };  // UTF-8 index of the first byte covered
  geometry::Pixels font_size {};
  geometry::Pixels ascent {};   // positive, above the baseline
  geometry::Pixels descent {};  // positive, below the baseline
  geometry::Pixels line_height {};
  geometry::Pixels x {};
  geometry::Pixels width {};
  friend bool operator==(const GlyphRun&, const GlyphRun&) = default;
};

// Room kept in a line for an inline element.
struct InlineElement {
  geometry::Bounds<geometry::Pixels> bounds {};
  std::size_t utf8_ix { 0 };
  friend bool operator==(const InlineElement&, const InlineElement&) = default;
};

using LineItem = std::variant<GlyphRun, InlineElement>;

struct Line {
  std::size_t len { 0 };
  geometry::Size<geometry::Pixels> size {};
  std::vector<LineItem> items;

  // Every glyph of every glyph run, in order.
  std::vector<geometry::Point<geometry::Pixels>> glyph_positions() const;
  // The x of the glyph starting at `utf8_ix`; the line's width when none
  // does (the end, or inside a ligature).
  geometry::Pixels x_for_utf8_ix(std::size_t utf8_ix) const;
  // The index of the first glyph whose end lies beyond `x`; none for a
  // negative x, the length past the width or when no glyph qualifies.
  std::optional<std::size_t> utf8_ix_for_x(geometry::Pixels x) const;
  // Line { size: ..., glyph_positions: [...] }
  std::string debug() const;
};

}  // namespace loom::text
