/*
 * Converts between scroll offset and thumb place in both directions. thumb_geometry gives the
 * thumb for an offset, and scrollbar_thumb_offset_for_pointer uses that result to turn a pointer
 * position back into an offset. Offsets run from 0 to -max.
 */
#include "headless/components/scrollbar/scrollbar_geometry.h"

#include <cmath>

#include "xstd/total_order.h"

namespace headless::components::scrollbar {

namespace {
float clamp(float v, float lo, float hi) { return xstd::total_min(xstd::total_max(v, lo), hi); }
}  // namespace

std::optional<ThumbGeometry> thumb_geometry(const ThumbInput& in) {
  float m = in.max_offset;
  float v = in.viewport;
  if (!std::isfinite(m) || !std::isfinite(v) || !(m > 0.0f) || !(v > 0.0f)) return std::nullopt;
  // Viewport 200 and max offset 600 give 200 / 800 * 200 = 50.
  float t = v / (m + v) * v;
  if (t < kMinimumThumbLength) t = kMinimumThumbLength;
  // A viewport of 20 can't hold the 25 minimum.
  if (t > v) return std::nullopt;
  float offset = std::isnan(in.offset) ? 0.0f : in.offset;
  float fraction = std::fabs(clamp(offset, -m, 0.0f)) / m;
  // Offset -300 of 600 gives 0.5 * (200 - 50) = 75.
  float s = fraction * (v - t);

  bool vertical = in.axis == Axis::Vertical;
  const auto& strip = in.strip;
  float strip_start = vertical ? strip.origin.y.value : strip.origin.x.value;
  float strip_length = vertical ? strip.size.height.value : strip.size.width.value;
  ThumbGeometry g;
  g.track_start = strip_start + in.track_inset + in.padding_start;
  g.track_end = strip_start + strip_length - in.track_inset - in.padding_end;
  float track = g.track_length();
  // Scales from viewport to track: on a track of 190, start 71.25 and length 47.5.
  g.thumb_start = g.track_start + s / v * track;
  g.thumb_length = t / v * track;
  float thickness = (vertical ? strip.size.width.value : strip.size.height.value) / 1.5f;
  if (vertical) {
    g.thumb = {{strip.origin.x, Pixels(g.thumb_start)}, {Pixels(thickness), Pixels(g.thumb_length)}};
  } else {
    g.thumb = {{Pixels(g.thumb_start), strip.origin.y}, {Pixels(g.thumb_length), Pixels(thickness)}};
  }
  return g;
}

float scrollbar_thumb_offset_for_pointer(float pointer, float max_offset, float grab, const ThumbGeometry& g) {
  float room = g.track_length() - g.thumb_length;
  if (!(room > 0.0f) || !std::isfinite(max_offset)) return 0.0f;
  float along = pointer - g.track_start - grab;
  float p = clamp(std::isnan(along) ? 0.0f : along, 0.0f, room);
  // The inverse: room 142.5 and p 71.25 give -300 again.
  float result = -max_offset * p / room;
  // Turns the -0 that p = 0 yields into +0.
  return result == 0.0f ? 0.0f : result;
}

}  // namespace headless::components::scrollbar
