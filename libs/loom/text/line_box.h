#pragma once
// One LineBox painted into a window's next scene (glyphs, emoji, background,
// underline and strikethrough per style run, alignment, truncation with an
// ellipsis, culling to the content mask) and the geometric queries of text
// input and selection over it. Indices are UTF-8 byte indices into the box's
// paragraph; points are relative to the box's top-left corner. The queries
// here read a line as one frame, as a whole build lays it out; text that may
// be laid out in parts (wrapped, through the window's line cache) is asked
// through line_box_query.h, which reads each visual line on its own.
//
//   TRY(line_box::paint(box, {.origin = origin, .width = width}, window, window_text));
//   auto ix = line_box::utf8_ix_for_point(box, point, width, TextAlign::Left);

#include <cstddef>
#include <optional>
#include <utility>

#include "loom/style/text_style.h"
#include "loom/text/text_shaper.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace loom::window {
class Window;
}

namespace loom::text::line_box {

struct PaintOptions {
  geometry::Point<geometry::Pixels> origin {};  // window pixels
  geometry::Pixels width {};                    // for alignment and truncation
  style::TextAlign align { style::TextAlign::Left };
  std::optional<xstd::SharedString> ellipsis {};
  // Only visual lines [first, second) are painted; the others keep their room.
  std::optional<std::pair<std::size_t, std::size_t>> visual_lines {};
  // Text after the box was left out (the line clamp): its last visual line
  // ends with the ellipsis, when there is one, even where it fits.
  bool cut_after { false };
};

// Stops at the first sprite error and returns it.
xstd::Result<void> paint(const LineBox& box, const PaintOptions& options, window::Window& window,
                         WindowTextSystem& window_text);

// The horizontal offset of a visual line `line_width` wide.
float alignment_offset(style::TextAlign align, float available, float line_width);

std::optional<geometry::Point<geometry::Pixels>> position_from_utf8_ix(const LineBox& box, std::size_t utf8_ix);

struct CursorPosition {
  float x { 0 };
  float y { 0 };
  float height { 0 };
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// Downstream affinity puts an index at a soft wrap at the next line's start.
CursorPosition cursor_position(const LineBox& box, std::size_t utf8_ix, float width, style::TextAlign align,
                               bool downstream);

std::optional<std::size_t> utf8_ix_for_point(const LineBox& box, geometry::Point<geometry::Pixels> point, float width,
                                             style::TextAlign align);
// Also tells whether the index starts a visual line other than the first.
std::optional<std::pair<std::size_t, bool>> utf8_ix_for_point_with_flag(const LineBox& box,
                                                                        geometry::Point<geometry::Pixels> point,
                                                                        float width, style::TextAlign align);

}  // namespace loom::text::line_box

namespace loom::text::line_boxes {

// Text-wide indices: box k covers its bytes and the "\n" after it.

// None when the index lies past the text.
std::optional<line_box::CursorPosition> cursor_position(const std::vector<LineBox>& boxes, std::size_t utf8_ix,
                                                        float width, style::TextAlign align, bool downstream);
bool is_soft_wrap_boundary(const std::vector<LineBox>& boxes, std::size_t utf8_ix, float width,
                           style::TextAlign align);
std::optional<std::size_t> utf8_ix_for_point(const std::vector<LineBox>& boxes,
                                             geometry::Point<geometry::Pixels> point, float width,
                                             style::TextAlign align);
std::optional<std::size_t> box_for_utf8_ix(const std::vector<LineBox>& boxes, std::size_t utf8_ix);
const LineBox* box_ref_for_utf8_ix(const std::vector<LineBox>& boxes, std::size_t utf8_ix);
std::size_t visual_line_count(const std::vector<LineBox>& boxes);

}  // namespace loom::text::line_boxes
