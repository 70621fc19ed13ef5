#include "loom-linux/renderer/scroll_copy.h"

#include <cmath>
#include <map>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "loom-linux/renderer/frame_changes.h"

namespace loom_linux::renderer {

namespace {
// Fewer items than this moving alike are no scroll worth a copy.
constexpr std::size_t kLeastVotes = 4;
// The kept items of one shape weighed for each added one.
constexpr std::size_t kCandidates = 8;
// The moves with the most votes weighed for a copy: nested masks (a list
// in a pane in a window) split the votes of one scroll between them.
constexpr std::size_t kWeighedMoves = 4;

std::uint64_t mix_words(std::uint64_t a, std::uint64_t b) {
  std::uint64_t x = a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  return x ^ (x >> 29);
}

// An item of `shape` under the square mask `bounds`: where the mask stays
// (a list's, as the list scrolls), or where it stands from the item (a
// card's own, as the card slides).
enum class MaskFrom : std::uint64_t { Window = 1, Item = 2 };
std::uint64_t group_of(const ItemPlace& p, MaskFrom from) {
  const auto& b = p.mask.bounds;
  const float dx = from == MaskFrom::Item ? p.x : 0, dy = from == MaskFrom::Item ? p.y : 0;
  std::uint64_t h = mix_words(p.shape, std::uint64_t(from));
  for (float f : {b.origin.x.value - dx, b.origin.y.value - dy, b.size.width.value, b.size.height.value}) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    h = mix_words(h, bits);
  }
  return h;
}

std::uint64_t unique_item(std::uint64_t side, std::size_t index) { return mix_words(mix_words(0xD1FF, side), index); }
}  // namespace

std::vector<ScrollCopy> find_scrolls(const SceneDigest& before, const SceneDigest& after,
                                     std::span<const std::uint32_t> added, const DeviceRect& frame) {
  // The kept frame's items by shape and mask: how many, and where the
  // first few stand.
  struct Group {
    std::size_t count { 0 };
    std::vector<std::uint32_t> first;
  };
  std::unordered_map<std::uint64_t, Group> kept;
  for (std::uint32_t i = 0; i < before.items.size(); ++i) {
    const ItemPlace& p = before.place(i);
    if (p.shape == 0 || !p.square_mask()) continue;
    for (MaskFrom from : {MaskFrom::Window, MaskFrom::Item}) {
      Group& group = kept[group_of(p, from)];
      if (++group.count <= kCandidates) group.first.push_back(i);
    }
  }
  // Each added item votes for the moves from the kept items like it, its
  // vote shared between them: a shape seen in many places (a glyph, a
  // message repeated) tells little of the move, one seen once tells it.
  auto less = [](const std::pair<DeviceRect, std::int32_t>& a, const std::pair<DeviceRect, std::int32_t>& b) {
    return std::tie(a.first.x0, a.first.y0, a.first.x1, a.first.y1, a.second) <
           std::tie(b.first.x0, b.first.y0, b.first.x1, b.first.y1, b.second);
  };
  struct Tally {
    double weight { 0 };
    std::size_t voters { 0 };
    // Where the voters stand now: a move of part of a mask (a card that
    // slides) copies only there.
    DeviceRect reach;
  };
  std::map<std::pair<DeviceRect, std::int32_t>, Tally, decltype(less)> votes(less);
  for (std::uint32_t n : added) {
    const ItemPlace& p = after.place(n);
    // An item a copy cannot bring whole tells no move worth copying.
    if (p.shape == 0 || !p.square_mask() || !p.moves_exactly) continue;
    // Under a mask that stayed, the move is the mask's; under one that
    // moved with the item, it is seen against the whole frame.
    MaskFrom from = MaskFrom::Window;
    auto found = kept.find(group_of(p, from));
    if (found == kept.end()) found = kept.find(group_of(p, from = MaskFrom::Item));
    if (found == kept.end()) continue;
    const DeviceRect mask = from == MaskFrom::Window ? DeviceRect::inside(p.mask.bounds) : frame;
    for (std::uint32_t o : found->second.first) {
      const ItemPlace& q = before.place(o);
      const float dy = p.y - q.y;
      if (q.x != p.x || dy == 0 || std::floor(dy) != dy || std::fabs(dy) > 1e6f) continue;
      Tally& t = votes[{mask, std::int32_t(dy)}];
      t.weight += 1.0 / double(found->second.count);
      ++t.voters;
      t.reach = t.reach.union_with(after.items[n].extent);
    }
  }
  std::vector<std::pair<double, ScrollCopy>> ranked;
  for (const auto& [key, tally] : votes) {
    const auto& [mask, dy] = key;
    const DeviceRect to =
        mask.intersect(mask.moved(0, dy)).intersect(tally.reach).intersect(frame).intersect(frame.moved(0, dy));
    if (tally.voters >= kLeastVotes && !to.empty()) ranked.push_back({tally.weight, ScrollCopy {to, dy}});
  }
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<ScrollCopy> best;
  for (std::size_t i = 0; i < std::min(ranked.size(), kWeighedMoves); ++i) best.push_back(ranked[i].second);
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
