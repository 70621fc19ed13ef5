#include "loom-linux/renderer/scroll_copy.h"

#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include "loom-linux/renderer/frame_changes.h"

namespace loom_linux::renderer {

namespace {
// Fewer items than this moving alike are no scroll worth a copy.
constexpr std::size_t kLeastVotes = 4;
// The kept items of one shape weighed for each added one.
constexpr std::size_t kCandidates = 8;

std::uint64_t mix_words(std::uint64_t a, std::uint64_t b) {
  std::uint64_t x = a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  return x ^ (x >> 29);
}

// An item of `shape` under the square mask `bounds`.
std::uint64_t group_of(const ItemPlace& p) {
  const auto& b = p.mask.bounds;
  std::uint64_t h = p.shape;
  for (float f : {b.origin.x.value, b.origin.y.value, b.size.width.value, b.size.height.value}) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    h = mix_words(h, bits);
  }
  return h;
}

std::uint64_t unique_item(std::uint64_t side, std::size_t index) { return mix_words(mix_words(0xD1FF, side), index); }
}  // namespace

std::optional<ScrollCopy> find_scroll(const SceneDigest& before, const SceneDigest& after,
                                      std::span<const std::uint32_t> added, const DeviceRect& frame) {
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> kept;
  for (std::uint32_t i = 0; i < before.items.size(); ++i) {
    const ItemPlace& p = before.place(i);
    if (p.shape == 0 || !p.square_mask()) continue;
    auto& list = kept[group_of(p)];
    if (list.size() < kCandidates) list.push_back(i);
  }
  struct Vote {
    std::size_t count { 0 };
    loom::scene::ScaledBounds mask {};
  };
  std::map<std::pair<std::uint64_t, std::int32_t>, Vote> votes;
  for (std::uint32_t n : added) {
    const ItemPlace& p = after.place(n);
    if (p.shape == 0 || !p.square_mask()) continue;
    const std::uint64_t group = group_of(p);
    auto found = kept.find(group);
    if (found == kept.end()) continue;
    for (std::uint32_t o : found->second) {
      const ItemPlace& q = before.place(o);
      const float dy = p.y - q.y;
      if (q.x != p.x || dy == 0 || std::floor(dy) != dy || std::fabs(dy) > 1e6f) continue;
      Vote& v = votes[{group, std::int32_t(dy)}];
      ++v.count;
      v.mask = p.mask.bounds;
    }
  }
  // The masks' votes summed over their shapes.
  std::map<std::pair<DeviceRect, std::int32_t>, std::size_t, bool (*)(const std::pair<DeviceRect, std::int32_t>&,
                                                                      const std::pair<DeviceRect, std::int32_t>&)>
      by_mask([](const auto& a, const auto& b) {
        return std::tie(a.first.x0, a.first.y0, a.first.x1, a.first.y1, a.second) <
               std::tie(b.first.x0, b.first.y0, b.first.x1, b.first.y1, b.second);
      });
  for (const auto& [key, vote] : votes) by_mask[{DeviceRect::inside(vote.mask), key.second}] += vote.count;
  std::optional<ScrollCopy> best;
  std::size_t most = kLeastVotes - 1;
  for (const auto& [key, count] : by_mask) {
    if (count <= most) continue;
    const auto& [mask, dy] = key;
    const DeviceRect to = mask.intersect(mask.moved(0, dy)).intersect(frame).intersect(frame.moved(0, dy));
    if (to.empty()) continue;
    most = count;
    best = ScrollCopy {to, dy};
  }
  return best;
}

void add_changes_after_copy(const SceneDigest& before, const SceneDigest& after, const ScrollCopy& copy,
                            DamageRegion& damage) {
  const DeviceRect& k = copy.to;
  const float dy = float(copy.dy);
  std::vector<DigestItem> moved, seen;
  for (std::size_t i = 0; i < before.items.size(); ++i) {
    const DeviceRect e = before.items[i].extent.moved(0, copy.dy).intersect(k);
    if (!e.empty()) moved.push_back({place_hash(before.place(i), dy, &k, unique_item(1, i)), e});
  }
  for (std::size_t i = 0; i < after.items.size(); ++i) {
    const DeviceRect e = after.items[i].extent.intersect(k);
    if (!e.empty()) seen.push_back({place_hash(after.place(i), 0, &k, unique_item(2, i)), e});
  }
  add_changes(moved, seen, damage);
}

}  // namespace loom_linux::renderer
