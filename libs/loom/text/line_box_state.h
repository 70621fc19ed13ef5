#pragma once
// LineBoxState: one paragraph laid out by the platform and divided into
// visual lines ("segments") for a wrap width and a line clamp. Immutable once
// built and shared by line boxes and the line cache.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/style/text_style.h"
#include "loom/text/line.h"

namespace loom::text {

// One inline child element: on input its measured size at origin 0, in a
// finished state its place relative to the line box's top-left corner.
struct SpanElementLayout {
  std::size_t utf8_ix { 0 };
  geometry::Bounds<geometry::Pixels> bounds {};
  friend bool operator==(const SpanElementLayout&, const SpanElementLayout&) = default;
};
using SpanElementLayouts = std::vector<SpanElementLayout>;

// Indices and byte offsets within one paragraph, far shorter than 4 GiB: a
// long reply holds a segment for each of its visual lines.
struct SegmentLineIx {
  std::uint32_t line_item_ix { 0 };
  std::uint32_t glyph_ix { 0 };
  friend bool operator==(const SegmentLineIx&, const SegmentLineIx&) = default;
};

// One visual line. `width` runs to the next visual line's start, trailing
// spaces included; `len` likewise.
struct Segment {
  SegmentLineIx segment_line_ix {};
  std::uint32_t utf8_ix { 0 };
  float position_x_in_line { 0 };
  float height { 0 };
  float width { 0 };
  std::uint32_t len { 0 };
  friend bool operator==(const Segment&, const Segment&) = default;
};
static_assert(sizeof(Segment) == 28);

struct LineBoxState {
  Line line;
  geometry::Size<geometry::Pixels> size {};
  std::optional<float> wrap_width {};
  std::vector<Segment> segments {};
  // Placed inline elements; only wrapped states place them.
  std::optional<SpanElementLayouts> span_element_layouts {};

  // The last visual line's height, or the whole height without lines.
  float last_line_height() const { return segments.empty() ? size.height.value : segments.back().height; }
};

// The widest piece of a laid-out paragraph that no line break splits (in
// WrapAnywhere a grapheme; an inline element is a piece), its trailing
// spaces left out: the paragraph's width when no word is to be cut.
float widest_unbreakable(const Line& line, std::string_view text, std::optional<style::OverflowWrap> overflow_wrap);

// Lays the paragraph out through `platform` and wraps it. Without a wrap
// width the paragraph is one visual line.
LineBoxState build_line_box_state(class PlatformTextSystem& platform, std::string_view text,
                                  std::span<const LineLayoutRun> runs, const SpanElementLayouts* elements,
                                  std::optional<float> wrap_width,
                                  std::optional<std::size_t> line_clamp,
                                  std::optional<style::OverflowWrap> overflow_wrap);

// Room for `elements` (in increasing byte order) inserted into `line`.
void insert_inline_elements(Line& line, const SpanElementLayouts& elements);

}  // namespace loom::text
