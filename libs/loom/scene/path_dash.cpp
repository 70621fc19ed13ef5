/*
 * Walks a dash pattern along flattened sub-paths and gives each dash as an open polyline. The
 * sub-paths are first laid end to end as segments that carry their start and end distances, so a
 * dash becomes a distance range to look up. The pattern is checked before the walk, because one
 * without a positive length would never move it forward. Dashes come in rising order, so a single
 * cursor passes over the segments without going back.
 */
#include "loom/scene/path_dash.h"

#include <algorithm>

namespace loom::scene {

namespace {
struct Segment {
  Vec2 a;
  Vec2 b;
  double start { 0 };
  double end { 0 };
  std::size_t line { 0 };

  Vec2 at(double distance) const {
    const double length = end - start;
    // A zero-length segment would divide by zero below.
    if (!(length > 0)) return a;
    return lerp(a, b, std::clamp((distance - start) / length, 0.0, 1.0));
  }
};

// A butt-capped dash is at least one quad of four vertices.
constexpr std::size_t kMaxDashes = Tessellation::kMaxVertices / 4 + 1;
// Steps through the pattern, dashes and gaps alike, before giving up on a
// pattern far finer than the path.
constexpr std::size_t kMaxSteps = std::size_t(1) << 22;

std::vector<Segment> segments_of(const std::vector<Polyline>& lines) {
  std::vector<Segment> out;
  double distance = 0;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const auto& points = lines[l].points;
    if (points.size() < 2) continue;
    // Closing adds the edge back to the first point: 4 points make 4 segments when closed, 3 when
    // open.
    const std::size_t count = lines[l].closed ? points.size() : points.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
      const Vec2 a = points[i];
      const Vec2 b = points[(i + 1) % points.size()];
      const double length = (b - a).length();
      out.push_back({a, b, distance, distance + length, l});
      distance += length;
    }
  }
  return out;
}

xstd::Result<void> check_pattern(std::span<const float> pattern) {
  bool advances = false;
  for (float d : pattern) {
    if (std::isnan(d) || d < 0) return tessellation_error(kUnsupportedParameter, "a dash length is negative or not a number");
    advances = advances || d > 0;
  }
  if (!advances) return tessellation_error(kUnsupportedParameter, "the dash pattern has no positive length");
  return xstd::ok();
}
}  // namespace

xstd::Result<std::vector<Polyline>> dash_polylines(const std::vector<Polyline>& lines, std::span<const float> pattern) {
  TRY(check_pattern(pattern));
  const std::vector<Segment> segments = segments_of(lines);
  std::vector<Polyline> out;
  if (segments.empty()) return out;
  const double total = segments.back().end;
  std::size_t cursor = 0;
  double start = 0;
  for (std::size_t n = 0; start < total; ++n) {
    if (n >= kMaxSteps) return tessellation_error(kUnsupportedParameter, "the dash pattern is too fine for the path");
    // The entry wraps with the pattern's length, but dash or gap follows n itself, so an
    // odd-length pattern swaps roles each round: {1, 2, 3} gives dash 1, gap 2, dash 3, gap 1,
    // dash 2, gap 3.
    const double end = std::min(start + double(pattern[n % pattern.size()]), total);
    if (n % 2 == 0 && end > start) {
      // 65535 / 4 + 1 is 16384 dashes, whose quads alone need 65,536 vertices.
      if (out.size() >= kMaxDashes) return tessellation_error(kTooManyVertices, "a path holds at most 65535");
      while (cursor + 1 < segments.size() && segments[cursor].end <= start) ++cursor;
      // With segments 0 to 10 and 10 to 20 and pattern {4, 3}, the second dash starts at 7, takes
      // the corner at 10 and ends at 11.
      Polyline dash {{segments[cursor].at(start)}, false};
      std::size_t line = segments[cursor].line;
      for (std::size_t i = cursor; i < segments.size() && segments[i].start < end; ++i) {
        const Segment& s = segments[i];
        if (s.line != line) {
          if (dash.points.size() > 1) out.push_back(std::move(dash));
          dash = {{s.a}, false};
          line = s.line;
        }
        dash.points.push_back(s.end <= end ? s.b : s.at(end));
      }
      if (dash.points.size() > 1) out.push_back(std::move(dash));
    }
    start = end;
  }
  return out;
}

}  // namespace loom::scene
