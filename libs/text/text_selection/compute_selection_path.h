#pragma once
// The outline of a selection: the selected row rectangles cut into groups
// that touch, each group's outline polygon, and its corners rounded with
// radius up to 3 px as quadratic segments of at most 45 degrees. The result
// is one path of one sub-path per group, in window pixels.

#include <vector>

#include "text/text_selection/text_selection_state.h"

namespace text::text_selection {

struct PathPoint {
  float x { 0 };
  float y { 0 };
  friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

struct Rect {
  float left { 0 }, top { 0 }, right { 0 }, bottom { 0 };
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct PathCommand {
  enum class Kind { MoveTo, LineTo, QuadTo, Close };
  Kind kind { Kind::MoveTo };
  PathPoint to;
  PathPoint control;  // QuadTo only
  friend bool operator==(const PathCommand&, const PathCommand&) = default;
};

inline constexpr float kCornerRadius = 3;
inline constexpr float kEmptyRowWidth = 6;

// The rectangles of the rows the selection covers, stubs for empty ones.
std::vector<Rect> selection_rectangles(const TextSelectionState& state);
// Consecutive rectangles that touch.
std::vector<std::vector<Rect>> group_rectangles(const std::vector<Rect>& rects);
// The closed polygon of one group, from the middle of its top edge.
std::vector<PathPoint> group_outline(const std::vector<Rect>& group);
// The polygon with its right-angled corners rounded.
std::vector<PathCommand> rounded_outline(const std::vector<PathPoint>& polygon);
// Every group's rounded outline; empty when nothing is selected (no range,
// or both ends at the same offset and point).
std::vector<PathCommand> compute_selection_path(const TextSelectionState& state);

}  // namespace text::text_selection
