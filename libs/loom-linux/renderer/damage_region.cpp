#include "loom-linux/renderer/damage_region.h"

#include <algorithm>
#include <limits>

namespace loom_linux::renderer {

namespace {
// Merging two rectangles that add at most this many pixels costs less than
// the pass the second would take.
constexpr std::int64_t kPassWorthPixels = 4096;
// Pairs are weighed one by one only among this many: more rectangles than
// that are first merged in runs down the frame.
constexpr std::size_t kWeighed = 48;
// Damage over this share of the frame shades the whole of it.
constexpr double kWholeShare = 0.6;

std::int64_t merge_cost(const DeviceRect& a, const DeviceRect& b) {
  return a.union_with(b).area() - a.area() - b.area() + a.intersect(b).area();
}
}  // namespace

std::vector<DeviceRect> DamageRegion::merged(const DeviceRect& frame, std::size_t max_rects) const {
  std::vector<DeviceRect> rects;
  rects.reserve(m_rects.size());
  for (const DeviceRect& r : m_rects)
    if (auto in = r.intersect(frame); !in.empty()) rects.push_back(in);
  if (rects.empty()) return rects;
  max_rects = std::max<std::size_t>(max_rects, 1);

  // Many rectangles (a paragraph's glyphs) are first merged down the frame
  // with what they touch or nearly touch, the allowance growing until few
  // are left: merging in plain runs would join far apart rectangles.
  std::sort(rects.begin(), rects.end(), [](const DeviceRect& a, const DeviceRect& b) {
    return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0;
  });
  for (std::int64_t allowance = kPassWorthPixels; rects.size() > kWeighed; allowance *= 4) {
    std::vector<DeviceRect> runs;
    for (const DeviceRect& r : rects) {
      bool merged = false;
      // The runs still open near its row: a few of the last ones.
      for (std::size_t k = runs.size(); k-- > 0 && runs.size() - k <= 8;) {
        if (merge_cost(runs[k], r) <= allowance) {
          runs[k] = runs[k].union_with(r);
          merged = true;
          break;
        }
      }
      if (!merged) runs.push_back(r);
    }
    rects = std::move(runs);
  }

  // The cheapest pair merges while it is cheap or there are too many.
  while (rects.size() > 1) {
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    std::size_t bi = 0, bj = 1;
    for (std::size_t i = 0; i < rects.size(); ++i)
      for (std::size_t j = i + 1; j < rects.size(); ++j)
        if (const std::int64_t c = merge_cost(rects[i], rects[j]); c < best) {
          best = c;
          bi = i;
          bj = j;
        }
    if (best > kPassWorthPixels && rects.size() <= max_rects) break;
    rects[bi] = rects[bi].union_with(rects[bj]);
    rects.erase(rects.begin() + std::ptrdiff_t(bj));
  }

  std::int64_t total = 0;
  for (const DeviceRect& r : rects) total += r.area();
  if (double(total) > kWholeShare * double(frame.area())) return {frame};
  return rects;
}

}  // namespace loom_linux::renderer
