/*
 * Turns a selection's visible rows into path commands in four stages: rows become rectangles,
 * rectangles become groups, a group becomes a closed polygon, and the polygon's right-angled
 * corners become arcs. Each stage works only on the result of the one before and keeps its order.
 * The rows must therefore come from top to bottom, since the outline runs down the right sides in
 * list order and back up the left sides.
 */
#include "text/text_selection/compute_selection_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "loom/style/background.h"
#include "xlog/xlog.h"

namespace text::text_selection {

color::Hsla default_selection_color() {
  return color::Rgba {0x00 / 255.0f, 0x44 / 255.0f, 0xff / 255.0f, 0x2d / 255.0f}.to_hsla();
}

std::vector<Rect> selection_rectangles(const TextSelectionState& state) {
  std::vector<Rect> rects;
  if (!state.range) return rects;
  const TextPosition& start = state.range->start;
  const TextPosition& end = state.range->end;
  for (const SelectionRow& row : state.selection_rows) {
    float t = row.top;
    float h = row.height;
    float l = row.left;
    float r = l + row.width;
    float left = l;
    // The start trims a row only if its y lies from the row's top up to, but not including, its
    // bottom. With rows at 0 to 20 and 20 to 40, a start at y 20 trims the second alone. Rows that
    // hold neither end keep their full width.
    if (t <= start.y && start.y < t + h && l <= start.x && start.x <= r) left = start.x;
    float right = r;
    if (t <= end.y && end.y < t + h && l <= end.x && end.x <= r) right = end.x;
    // A row with no selected width, such as an empty line, would be invisible, so it gets a stub:
    // 50 to 50 becomes 50 to 56, or 44 to 50 when right-aligned.
    if (right - left == 0) {
      if (state.text_align == loom::style::TextAlign::Right) {
        left = right - kEmptyRowWidth;
      } else {
        right = left + kEmptyRowWidth;
      }
    }
    rects.push_back({left, t, right, t + h});
  }
  return rects;
}

std::vector<std::vector<Rect>> group_rectangles(const std::vector<Rect>& rects) {
  std::vector<std::vector<Rect>> groups;
  for (const Rect& rect : rects) {
    if (!groups.empty()) {
      // Only the last rectangle of the last group is compared, so an earlier group is never
      // reopened.
      const Rect& previous = groups.back().back();
      bool same_row_apart = previous.top == rect.top && previous.bottom == rect.bottom && previous.right < rect.left;
      // A first row from 80 to 100 above a second from 0 to 50 shares no edge with it, so they
      // form two groups; a second row reaching 80 or more would join the first.
      bool left_of_previous = rect.right < previous.left;
      bool gap_above = previous.bottom < rect.top;
      if (!same_row_apart && !left_of_previous && !gap_above) {
        groups.back().push_back(rect);
        continue;
      }
    }
    groups.push_back({rect});
  }
  return groups;
}

// Runs clockwise on screen. It starts in the middle of the top edge because rounded_outline leaves
// the first point unrounded, and there it is no corner.
std::vector<PathPoint> group_outline(const std::vector<Rect>& g) {
  std::vector<PathPoint> points;
  if (g.empty()) return points;
  std::size_t n = g.size();
  points.push_back({(g[0].left + g[0].right) / 2, g[0].top});
  for (const Rect& r : g) {
    points.push_back({r.right, r.top});
    points.push_back({r.right, r.bottom});
  }
  points.push_back({g[n - 1].left, g[n - 1].bottom});
  // The test comes before the decrement, so the unsigned index runs from n - 1 down to 0 without
  // wrapping.
  for (std::size_t k = n; k-- > 0;) {
    if (k + 1 < n && g[k].left < g[k + 1].left) points.push_back({g[k].left, g[k].bottom});
    points.push_back({g[k].left, g[k].top});
    // The extra points keep the steps between unequal left edges square. Going up from a row
    // starting at 0 with top 20 to a row starting at 50, the walk passes (0, 20), (50, 20), then
    // the upper row's top left.
    if (k > 0 && g[k].left < g[k - 1].left) points.push_back({g[k - 1].left, g[k].top});
  }
  return points;
}

namespace {

float length(PathPoint v) { return std::hypot(v.x, v.y); }

// A circular arc from `from` to `to` around `center`, the short way, as
// quadratic segments of at most 45 degrees with their control points on
// the end tangents.
void arc_to(std::vector<PathCommand>& out, PathPoint center, PathPoint from, PathPoint to, float radius) {
  constexpr float kEpsilon = 0.0001f;
  // Without a radius or a distance between the ends there is no arc to divide, so a plain line
  // keeps the path connected.
  if (radius < kEpsilon || (from.x == to.x && from.y == to.y)) {
    out.push_back({PathCommand::Kind::LineTo, to, {}});
    return;
  }
  float a0 = std::atan2(from.y - center.y, from.x - center.x);
  float a1 = std::atan2(to.y - center.y, to.x - center.x);
  // The difference of two atan2 angles can exceed half a turn: from 170 to -170 degrees it is
  // -340, which the loops below turn into 20.
  float sweep = a1 - a0;
  constexpr float kPi = std::numbers::pi_v<float>;
  while (sweep > kPi) sweep -= 2 * kPi;
  while (sweep < -kPi) sweep += 2 * kPi;
  // The small subtraction keeps rounding noise from adding a segment: a quarter turn stays at 2
  // even when the quotient lands just above 2.
  int count = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 4) - 1e-4f)));
  float step = sweep / static_cast<float>(count);
  for (int i = 0; i < count; ++i) {
    float t0 = a0 + step * static_cast<float>(i);
    float t1 = t0 + step;
    float mid = (t0 + t1) / 2;
    // The end tangents meet on the middle angle, farther out than the circle: radius 3 and a
    // 45-degree segment give about 3.25.
    float reach = radius / std::cos(step / 2);
    PathPoint control {center.x + reach * std::cos(mid), center.y + reach * std::sin(mid)};
    // The last segment ends on `to` itself, so rounding error cannot shift the start of the next
    // line.
    PathPoint end = i + 1 == count ? to : PathPoint {center.x + radius * std::cos(t1), center.y + radius * std::sin(t1)};
    out.push_back({PathCommand::Kind::QuadTo, end, control});
  }
}

}  // namespace

std::vector<PathCommand> rounded_outline(const std::vector<PathPoint>& polygon) {
  std::vector<PathCommand> out;
  if (polygon.empty()) return out;
  out.push_back({PathCommand::Kind::MoveTo, polygon[0], {}});
  std::size_t n = polygon.size();
  for (std::size_t i = 1; i < n; ++i) {
    PathPoint p = polygon[i];
    PathPoint prev = polygon[i - 1];
    PathPoint next = polygon[(i + 1) % n];
    PathPoint a {p.x - prev.x, p.y - prev.y};
    PathPoint b {next.x - p.x, next.y - p.y};
    float la = length(a);
    float lb = length(b);
    bool a_horizontal = a.y == 0 && a.x != 0, a_vertical = a.x == 0 && a.y != 0;
    bool b_horizontal = b.y == 0 && b.x != 0, b_vertical = b.x == 0 && b.y != 0;
    // Repeated points, straight runs and slanted edges fail this test and stay plain lines. A
    // zero-length edge thus never reaches the divisions by la and lb.
    if (!((a_horizontal && b_vertical) || (a_vertical && b_horizontal))) {
      out.push_back({PathCommand::Kind::LineTo, p, {}});
      continue;
    }
    // Half of each edge is the limit, so two corners sharing an edge cannot overlap: an edge 4
    // long allows each a radius of 2.
    float radius = std::min({kCornerRadius, la / 2, lb / 2});
    PathPoint ua {a.x / la, a.y / la};
    PathPoint ub {b.x / lb, b.y / lb};
    PathPoint from {p.x - radius * ua.x, p.y - radius * ua.y};
    PathPoint to {p.x + radius * ub.x, p.y + radius * ub.y};
    out.push_back({PathCommand::Kind::LineTo, from, {}});
    arc_to(out, {from.x + radius * ub.x, from.y + radius * ub.y}, from, to, radius);
  }
  out.push_back({PathCommand::Kind::Close, polygon[0], {}});
  return out;
}

std::vector<PathCommand> compute_selection_path(const TextSelectionState& state) {
  if (!state.range || state.range->start == state.range->end) return {};
  const SelectionRange& range = *state.range;
  XLOG_DEBUG("text::text_selection::xelement",
             "range={}..{}, color={}, start_position=({}, {}), end_position=({}, {}), end_height={}",
             range.start.utf8_ix, range.end.utf8_ix, loom::style::debug(state.color), range.start.x, range.start.y, range.end.x,
             range.end.y, range.end.height);
  std::vector<PathCommand> path;
  for (const auto& group : group_rectangles(selection_rectangles(state))) {
    auto outline = rounded_outline(group_outline(group));
    path.insert(path.end(), outline.begin(), outline.end());
  }
  return path;
}

}  // namespace text::text_selection
