#pragma once
// Internal: distribution of free space among aligned boxes (items on a flex
// line, flex lines, grid tracks) and the mapping of start/end to the
// direction a container lays out in.

#include <cstddef>

#include "layout/style.h"

namespace layout::detail {

struct Distribution {
  // Space before the first box.
  float leading { 0.0f };
  // Extra space between adjacent boxes.
  float between { 0.0f };
};

// `Start` and `End` name the physical start (left or top); in a reversed
// direction they are the logical end and start.
inline AlignContent logical_alignment(AlignContent a, bool reversed) {
  if (a == AlignContent::Start) return reversed ? AlignContent::FlexEnd : AlignContent::FlexStart;
  if (a == AlignContent::End) return reversed ? AlignContent::FlexStart : AlignContent::FlexEnd;
  return a;
}

inline AlignItems logical_self_alignment(AlignItems a, bool reversed) {
  if (a == AlignItems::Start) return reversed ? AlignItems::FlexEnd : AlignItems::FlexStart;
  if (a == AlignItems::End) return reversed ? AlignItems::FlexStart : AlignItems::FlexEnd;
  return a;
}

// Distributes `free` among `n` boxes. Space-between falls back to the start
// with one box or no free space; space-around and space-evenly fall back to
// safe centring: the centre, or the start when the boxes overflow. `mode`
// must already be logical (no Start/End).
inline Distribution distribute(AlignContent mode, float free, size_t n) {
  const float count = static_cast<float>(n);
  switch (mode) {
    case AlignContent::FlexEnd:
    case AlignContent::End:
      return { free, 0.0f };
    case AlignContent::Center:
      return { free / 2, 0.0f };
    case AlignContent::SpaceBetween:
      if (n > 1 && free > 0.0f) return { 0.0f, free / (count - 1) };
      return {};
    case AlignContent::SpaceAround:
      if (free > 0.0f && n > 0) return { free / count / 2, free / count };
      return { free < 0.0f ? 0.0f : free / 2, 0.0f };
    case AlignContent::SpaceEvenly:
      if (free > 0.0f) return { free / (count + 1), free / (count + 1) };
      return { free < 0.0f ? 0.0f : free / 2, 0.0f };
    default:
      return {};
  }
}

}  // namespace layout::detail
