/*
 * Tests a point against the hitboxes from the last registered to the first and gathers the ids of
 * those it lies in. Hover and the two scroll axes share that one list, each with a count of the
 * leading ids that apply to it, so a hitbox can block one of them and leave the others alone.
 */
#include "loom/window/hitbox.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "xstd/total_order.h"

namespace loom::window {

namespace {
// One axis of `bounds.intersect(clip).contains_point(p)`, in the same
// arithmetic, so that a hitbox is tested one axis at a time.
[[gnu::always_inline]] inline bool within(float origin, float size, float clip_origin, float clip_size, float p) {
  const float top = xstd::total_max(origin, clip_origin);
  const float far = xstd::total_min(origin + size, clip_origin + clip_size);
  // A clip that misses the bounds gives an empty range: 0 to 10 clipped to 20 to 30 has top 20,
  // far 10 and end 20. The end itself is outside, so neighbours that share an edge do not both
  // match.
  const float end = top + xstd::total_max(far - top, 0.0f);
  return !xstd::total_less(p, top) && xstd::total_less(p, end);
}

bool among(const std::vector<HitboxId>& ids, std::size_t count, HitboxId id) {
  count = std::min(count, ids.size());
  return std::find(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(count), id) !=
         ids.begin() + static_cast<std::ptrdiff_t>(count);
}
}  // namespace

bool HitTest::is_hovered(HitboxId id) const { return among(ids, hover_count, id); }
bool HitTest::takes_scroll_x(HitboxId id) const { return among(ids, scroll_x_count, id); }
bool HitTest::takes_scroll_y(HitboxId id) const { return among(ids, scroll_y_count, id); }
bool HitTest::contains(HitboxId id) const { return among(ids, ids.size(), id); }

HitTest hit_test(std::span<const Hitbox> hitboxes, geometry::Point<geometry::Pixels> point) {
  HitTest result;
  result.ids.reserve(8);
  std::optional<std::size_t> hover;
  std::optional<std::size_t> scroll_x;
  std::optional<std::size_t> scroll_y;
  for (std::size_t i = hitboxes.size(); i-- > 0;) {
    const Hitbox& h = hitboxes[i];
    const auto& b = h.bounds;
    const auto& clip = h.content_mask.bounds;
    const auto& t = h.transform;
    const float dx = point.x.value - t.tx;
    const float dy = point.y.value - t.ty;
    const float det = t.m00 * t.m11 - t.m01 * t.m10;
    // The point is taken back through the transform, and the bounds stay as they are. With a scale
    // of 2 and a translation of 10, 30 becomes 2 * 20 / 4 = 10. A determinant near zero cannot be
    // divided by, so only the translation is undone.
    const bool inverts = std::fabs(det) >= 0.0001f;
    // Rows lie one below the other: most hitboxes miss on the vertical axis.
    const float y = inverts ? (t.m00 * dy - t.m10 * dx) / det : dy;
    if (!within(b.origin.y.value, b.size.height.value, clip.origin.y.value, clip.size.height.value, y)) continue;
    const float x = inverts ? (t.m11 * dx - t.m01 * dy) / det : dx;
    if (!within(b.origin.x.value, b.size.width.value, clip.origin.x.value, clip.size.width.value, x)) continue;
    result.ids.push_back(h.id);
    const std::size_t n = result.ids.size();
    bool stop = false;
    switch (h.blocking) {
      case HitboxBlocking::PassThrough:
        break;
      case HitboxBlocking::BlockHover:
        // n already includes this hitbox, so the blocker itself stays hovered. If the second of
        // three hits blocks, the count is 2 and the third is contained but not hovered. Blockers
        // further back change nothing.
        if (!hover) hover = n;
        break;
      case HitboxBlocking::BlockScroll:
        if (!scroll_x) scroll_x = n;
        if (!scroll_y) scroll_y = n;
        break;
      case HitboxBlocking::BlockScrollX:
        if (!scroll_x) scroll_x = n;
        break;
      case HitboxBlocking::BlockScrollY:
        if (!scroll_y) scroll_y = n;
        break;
      case HitboxBlocking::BlockAll:
        // A break here would leave only the switch, so the flag carries the stop to the loop.
        stop = true;
        break;
    }
    if (stop) break;
  }
  const std::size_t n = result.ids.size();
  result.hover_count = hover.value_or(n);
  result.scroll_x_count = scroll_x.value_or(n);
  result.scroll_y_count = scroll_y.value_or(n);
  return result;
}

}  // namespace loom::window
