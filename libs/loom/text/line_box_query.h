#pragma once
// Queries over laid-out line boxes: where a byte offset's caret sits, which
// offset lies under a point, which box holds an offset. Points are logical
// pixels relative to a box's (or the first box's) top-left corner; offsets
// are UTF-8 bytes, within a box unless the name says otherwise.
//
//   auto caret = position_from_utf8_ix(box, 5, 300, TextAlign::Left, Bias::Right);
//   auto hit = utf8_ix_for_point(boxes, {12, 30}, 300, TextAlign::Left);

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "loom/style/text_style.h"
#include "loom/text/text_shaper.h"

namespace loom::text {

// Where a caret at a wrap point shows: Left at the end of the upper visual
// line, Right at the start of the lower one.
enum class Bias : std::uint8_t { Left, Right };
const char* bias_name(Bias bias);

struct CaretPoint {
  float x { 0 };
  float y { 0 };
  friend bool operator==(const CaretPoint&, const CaretPoint&) = default;
};

struct CaretPosition {
  CaretPoint point;
  float height { 0 };  // of the visual line
  friend bool operator==(const CaretPosition&, const CaretPosition&) = default;
};

struct PointHit {
  std::size_t utf8_ix { 0 };
  Bias bias { Bias::Left };
  bool inside { false };  // the point lay on a visual line, not beside it
};

// The left offset of a visual line of `width` in `alignment_width`.
float align_offset(style::TextAlign align, float alignment_width, float width);

// A visual line is read from its own glyphs only: a paragraph laid out in
// parts keeps each line's x in a frame of its own.
// The x of the caret before byte `ix` of visual line `segment_ix`, from the
// line's start; an offset inside a cluster takes the next cluster's start,
// and the line's end its width.
float x_in_segment(const LineBoxState& state, std::size_t segment_ix, std::size_t ix);
// The cluster boundary of visual line `segment_ix` (its end included)
// nearest to `x`, from the line's start.
std::size_t index_in_segment(const LineBoxState& state, std::size_t segment_ix, float x);

// The visual line of a box holding `ix`; at a wrap point the bias decides.
std::size_t segment_for_utf8_ix(const LineBox& box, std::size_t ix, Bias bias);

// None when `ix` lies beyond the box.
std::optional<CaretPosition> position_from_utf8_ix(const LineBox& box, std::size_t ix, float alignment_width,
                                                   style::TextAlign align, Bias bias);
// None when the point is below every visual line of the box.
std::optional<PointHit> utf8_ix_for_point(const LineBox& box, CaretPoint point, float alignment_width,
                                          style::TextAlign align);

// The box covering the text offset: its bytes plus the line break after it.
std::optional<std::size_t> box_for_utf8_ix(const std::vector<LineBox>& boxes, std::size_t ix);
// The caret of a text offset over all boxes (y counts the boxes above).
std::optional<CaretPosition> position_in_boxes(const std::vector<LineBox>& boxes, std::size_t ix,
                                               float alignment_width, style::TextAlign align, Bias bias);
// The text offset under a point: the box under y (the last one below all of
// them), then the point within it; 0 with bias Left without boxes.
PointHit utf8_ix_for_point_in_boxes(const std::vector<LineBox>& boxes, CaretPoint point, float alignment_width,
                                    style::TextAlign align);

}  // namespace loom::text
