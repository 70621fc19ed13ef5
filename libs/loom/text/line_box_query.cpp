/*
 * Answers caret and hit-test questions over boxes that are already laid out, without changing
 * them. The base is a walk over the cluster starts of one visual line; one search over those stops
 * turns an offset into an x, another turns an x into an offset. The queries on one box first pick
 * the visual line, by offset and bias or by summing line heights, and add or remove the alignment
 * offset around that search. The queries on several boxes pick the box first, then carry the
 * offset and y into its frame and back. The position and point queries read box.state directly, so
 * it must be set.
 */
#include "loom/text/line_box_query.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace loom::text {

namespace {

// The end is exclusive and equals the next visual line's start, so at a soft wrap one offset
// belongs to two lines; callers settle which with a Bias.
std::size_t segment_end_ix(const LineBoxState& state, std::size_t segment_ix) {
  return segment_ix + 1 < state.segments.size() ? state.segments[segment_ix + 1].utf8_ix : state.line.len;
}

// Calls stop(utf8_ix, x) for every glyph cluster start of visual line
// `segment_ix` in line order, then once for its end (the next line's start,
// or the paragraph's end). Only the line's own glyphs are read: a long
// paragraph holds many more.
template <class Stop>
void for_each_stop(const LineBoxState& state, std::size_t segment_ix, Stop&& stop) {
  const Line& line = state.line;
  const SegmentLineIx from = state.segments[segment_ix].segment_line_ix;
  const bool last_segment = segment_ix + 1 == state.segments.size();
  // The next line's first glyph, or past the paragraph's last item.
  const SegmentLineIx next = last_segment ? SegmentLineIx {} : state.segments[segment_ix + 1].segment_line_ix;
  // The item at to_item is walked too, because the next line may start in the middle of a run;
  // to_glyph cuts it there. On the last line to_item is one past the items, so the loop ends first
  // and to_glyph goes unused.
  const std::size_t to_item = last_segment ? line.items.size() : next.line_item_ix;
  const std::size_t to_glyph = next.glyph_ix;
  // No real offset has this value, so the first glyph counts as a new cluster. Later glyphs with
  // the same offset are skipped: a letter with two marks gives one stop, at its first glyph.
  std::size_t last = static_cast<std::size_t>(-1);
  for (std::size_t item = from.line_item_ix; item < line.items.size() && item <= to_item; ++item) {
    const auto* run = std::get_if<GlyphRun>(&line.items[item]);
    if (!run) continue;
    const std::size_t first = item == from.line_item_ix ? from.glyph_ix : 0;
    const std::size_t end = item == to_item ? std::min(to_glyph, run->glyphs.size()) : run->glyphs.size();
    for (std::size_t g = first; g < end; ++g) {
      const Glyph glyph = run->glyphs[g];
      if (glyph.utf8_ix == last) continue;
      last = glyph.utf8_ix;
      stop(glyph.utf8_ix, glyph.position.x.value);
    }
  }
  const Segment& segment = state.segments[segment_ix];
  stop(segment_end_ix(state, segment_ix), segment.position_x_in_line + segment.width);
}

}  // namespace

const char* bias_name(Bias bias) { return bias == Bias::Left ? "Left" : "Right"; }

float align_offset(style::TextAlign align, float alignment_width, float width) {
  switch (align) {
    case style::TextAlign::Left: return 0;
    case style::TextAlign::Center: return (alignment_width - width) / 2;
    case style::TextAlign::Right: return alignment_width - width;
  }
  return 0;
}

// Takes the first stop at or after ix. With stops at 0, 3 and 6 in a line ending at 9, ix 4 gives
// the x of 6, while ix 7 reaches the end stop and gives the width.
float x_in_segment(const LineBoxState& state, std::size_t segment_ix, std::size_t ix) {
  const Segment& segment = state.segments[segment_ix];
  const std::size_t end = segment_end_ix(state, segment_ix);
  float found = segment.width;
  // The walk has no early exit, so this flag keeps later stops from replacing the answer.
  bool done = false;
  for_each_stop(state, segment_ix, [&](std::size_t at, float x) {
    if (done || at < ix) return;
    done = true;
    if (at < end) found = x - segment.position_x_in_line;
  });
  return found;
}

std::size_t index_in_segment(const LineBoxState& state, std::size_t segment_ix, float x) {
  const Segment& segment = state.segments[segment_ix];
  const std::size_t start = segment.utf8_ix;
  const std::size_t end = segment_end_ix(state, segment_ix);
  std::size_t best = start;
  float best_distance = INFINITY;
  for_each_stop(state, segment_ix, [&](std::size_t at, float stop_x) {
    if (at < start || at > end) return;
    // The end is the next line's first glyph, in that line's frame.
    const float from_start = at == end ? segment.width : stop_x - segment.position_x_in_line;
    const float distance = std::fabs(from_start - x);
    // The strict comparison keeps the earlier stop on a tie: with stops at x 0 and 10, x 5 gives
    // the first.
    if (distance < best_distance) {
      best_distance = distance;
      best = at;
    }
  });
  return best;
}

std::size_t segment_for_utf8_ix(const LineBox& box, std::size_t ix, Bias bias) {
  const auto& segments = box.state->segments;
  for (std::size_t s = 0; s + 1 < segments.size(); ++s) {
    std::size_t next = segments[s + 1].utf8_ix;
    if (ix < next || (ix == next && bias == Bias::Left)) return s;
  }
  return segments.empty() ? 0 : segments.size() - 1;
}

std::optional<CaretPosition> position_from_utf8_ix(const LineBox& box, std::size_t ix, float alignment_width,
                                                   style::TextAlign align, Bias bias) {
  if (ix > box.len()) return std::nullopt;
  const auto& segments = box.state->segments;
  if (segments.empty()) return CaretPosition {{0, 0}, box.state->size.height.value};
  std::size_t s = segment_for_utf8_ix(box, ix, bias);
  float y = 0;
  for (std::size_t i = 0; i < s; ++i) y += segments[i].height;
  const Segment& segment = segments[s];
  // True only at a wrap point with Left bias, where the chosen line ends at ix.
  bool at_end = s + 1 < segments.size() && ix >= segments[s + 1].utf8_ix;
  float x = at_end ? segment.width : x_in_segment(*box.state, s, ix);
  x += align_offset(align, alignment_width, segment.width);
  return CaretPosition {{x, y}, segment.height};
}

std::optional<PointHit> utf8_ix_for_point(const LineBox& box, CaretPoint point, float alignment_width,
                                          style::TextAlign align) {
  const auto& segments = box.state->segments;
  float top = 0;
  for (std::size_t s = 0; s < segments.size(); ++s) {
    const Segment& segment = segments[s];
    // A point on the border of two lines belongs to the lower one. A negative y stays on the first
    // line, with inside false.
    if (point.y >= top + segment.height) {
      top += segment.height;
      continue;
    }
    bool last = s + 1 == segments.size();
    float x = point.x - align_offset(align, alignment_width, segment.width);
    // This must be settled before the clamp, which moves a point beside the line onto its nearer
    // edge so that it still finds a stop.
    bool inside = x >= 0 && x <= segment.width && point.y >= top;
    x = std::clamp(x, 0.0f, segment.width);
    std::size_t end = last ? box.len() : segments[s + 1].utf8_ix;
    // Given back to position_from_utf8_ix, this offset and the bias below select the same visual
    // line again.
    std::size_t ix = index_in_segment(*box.state, s, x);
    // The end of an upper visual line shows there, a start below shows below.
    Bias bias = (!last && ix == end) ? Bias::Left : (s > 0 && ix == segment.utf8_ix ? Bias::Right : Bias::Left);
    return PointHit {ix, bias, inside};
  }
  return std::nullopt;
}

std::optional<std::size_t> box_for_utf8_ix(const std::vector<LineBox>& boxes, std::size_t ix) {
  // Boxes are in text order: the last one starting at or before ix.
  auto it = std::upper_bound(boxes.begin(), boxes.end(), ix,
                             [](std::size_t at, const LineBox& box) { return at < box.utf8_ix; });
  if (it == boxes.begin()) return std::nullopt;
  std::size_t found = static_cast<std::size_t>(it - boxes.begin()) - 1;
  // The line break sits at start plus length and still counts: with a box of 5 bytes at 0 and the
  // next at 6, offset 5 gives the first and 6 the second.
  if (ix > boxes[found].utf8_ix + boxes[found].len()) return std::nullopt;
  return found;
}

std::optional<CaretPosition> position_in_boxes(const std::vector<LineBox>& boxes, std::size_t ix,
                                               float alignment_width, style::TextAlign align, Bias bias) {
  auto found = box_for_utf8_ix(boxes, ix);
  if (!found) return std::nullopt;
  float y = 0;
  for (std::size_t b = 0; b < *found; ++b) y += boxes[b].state->size.height.value;
  const LineBox& box = boxes[*found];
  // The offset of the line break becomes box.len() here, which is accepted and gives the caret at
  // the box's end.
  auto position = position_from_utf8_ix(box, ix - box.utf8_ix, alignment_width, align, bias);
  if (position) position->point.y += y;
  return position;
}

PointHit utf8_ix_for_point_in_boxes(const std::vector<LineBox>& boxes, CaretPoint point, float alignment_width,
                                    style::TextAlign align) {
  if (boxes.empty()) return {};
  float y = point.y;
  std::size_t b = 0;
  // The last box is never stepped over, so a y below all the text is still measured from that
  // box's top.
  while (b + 1 < boxes.size() && y >= boxes[b].state->size.height.value) {
    y -= boxes[b].state->size.height.value;
    ++b;
  }
  const LineBox& box = boxes[b];
  // Below the last box: its last visual line answers.
  float height = box.state->size.height.value;
  // A y equal to the height would already lie below the last visual line, hence the half pixel:
  // with height 20, y 35 becomes 19.5.
  if (y >= height) y = std::max(0.0f, height - 0.5f);
  auto hit = utf8_ix_for_point(box, {point.x, y}, alignment_width, align);
  // Reached when no visual line lies under y, as in a box of height 0.
  if (!hit) return {box.utf8_ix, Bias::Left, false};
  hit->utf8_ix += box.utf8_ix;
  return *hit;
}

}  // namespace loom::text
