#pragma once
// The geometry of a scrollbar thumb: its length from the share of the
// content in view (at least 25 px), its place from the scrolled fraction,
// both mapped onto the track (the strip less the inset and the padding).
// Along the axis means y for a vertical and x for a horizontal strip.

#include <optional>

#include "headless/components/axis.h"
#include "loom/geometry/geometry.h"

namespace headless::components::scrollbar {

using loom::geometry::Bounds;
using loom::geometry::Pixels;

inline constexpr float kMinimumThumbLength = 25.0f;

struct ThumbGeometry {
  float track_start { 0 };
  float track_end { 0 };
  // Along the axis, in window coordinates.
  float thumb_start { 0 };
  float thumb_length { 0 };
  Bounds<Pixels> thumb {};

  float track_length() const { return track_end - track_start; }
};

struct ThumbInput {
  Axis axis { Axis::Vertical };
  Bounds<Pixels> strip {};
  float max_offset { 0 };     // along the axis
  float viewport { 0 };       // the viewport's length along the axis
  float offset { 0 };         // along the axis, zero or negative
  float track_inset { 5 };
  float padding_start { 0 };  // top or left
  float padding_end { 0 };    // bottom or right
};

// None when there is nothing to scroll (max offset or viewport 0, or any of
// them not finite) or the thumb would be longer than the viewport.
std::optional<ThumbGeometry> thumb_geometry(const ThumbInput& input);

// The offset along the axis that puts the thumb under `pointer` (along the
// axis) held `grab` from the thumb's start.
float scrollbar_thumb_offset_for_pointer(float pointer, float max_offset, float grab, const ThumbGeometry& geometry);

}  // namespace headless::components::scrollbar
