/*
 * Compares two frames' digests and adds to the damage the extents of items that do not stay in
 * place. add_changes first strips the common head and tail, then pairs equal hashes in what is
 * left and keeps the longest set of pairs whose order agrees in both frames. Items outside that
 * set damage their extents, old ones and new ones alike.
 */
#include "loom-linux/renderer/frame_changes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace loom_linux::renderer {

namespace {
constexpr std::uint32_t kUnmatched = UINT32_MAX;

struct Keyed {
  std::uint64_t hash;
  std::uint32_t index;
};

// The positions of the longest strictly increasing subsequence of `seq`.
std::vector<std::uint32_t> longest_increasing(const std::vector<std::uint32_t>& seq) {
  // The entry at k is the position of the smallest value that ends a run of k + 1, so the values
  // it points to ascend and can be searched. For seq {2, 0, 1}, tails goes {0}, {1}, {1, 2}, and
  // the result is positions 1 and 2.
  std::vector<std::uint32_t> tails;  // positions in seq, by run length
  std::vector<std::uint32_t> previous(seq.size(), kUnmatched);
  for (std::uint32_t i = 0; i < seq.size(); ++i) {
    const auto at = std::lower_bound(tails.begin(), tails.end(), seq[i],
                                     [&](std::uint32_t pos, std::uint32_t value) { return seq[pos] < value; });
    if (at != tails.begin()) previous[i] = *(at - 1);
    if (at == tails.end()) tails.push_back(i);
    else *at = i;
  }
  std::vector<std::uint32_t> run(tails.size());
  std::uint32_t pos = tails.empty() ? kUnmatched : tails.back();
  // Walks the links back from the end of the longest run, filling it from behind; the first
  // element's kUnmatched link is never followed.
  for (std::size_t k = run.size(); k-- > 0; pos = previous[pos]) run[k] = pos;
  return run;
}
}  // namespace

void add_changes(std::span<const DigestItem> before, std::span<const DigestItem> after, DamageRegion& damage,
                 std::vector<std::uint32_t>* added) {
  // What both frames begin and end with stays, at no cost: most frames
  // change a few primitives in one place.
  std::size_t head = 0;
  while (head < before.size() && head < after.size() && before[head].hash == after[head].hash) ++head;
  // Bounded by what the head left, so no item counts twice: for A A against A A A the head takes
  // two, the tail none, and one new item remains.
  std::size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail].hash == after[after.size() - 1 - tail].hash)
    ++tail;
  before = before.subspan(head, before.size() - head - tail);
  after = after.subspan(head, after.size() - head - tail);
  if (before.empty() || after.empty()) {
    for (const auto& item : before) damage.add(item.extent);
    for (std::uint32_t i = 0; i < after.size(); ++i) {
      damage.add(after[i].extent);
      if (added) added->push_back(std::uint32_t(head) + i);
    }
    return;
  }

  // Equal hashes matched first to first.
  auto keyed = [](std::span<const DigestItem> items) {
    std::vector<Keyed> k(items.size());
    for (std::uint32_t i = 0; i < items.size(); ++i) k[i] = {items[i].hash, i};
    // Ties go by index, so the first of several equal items pairs with the first in the other
    // frame and surplus ones stay unmatched.
    std::sort(k.begin(), k.end(), [](const Keyed& a, const Keyed& b) {
      return a.hash != b.hash ? a.hash < b.hash : a.index < b.index;
    });
    return k;
  };
  const auto old_keys = keyed(before);
  const auto new_keys = keyed(after);
  std::vector<std::uint32_t> match(after.size(), kUnmatched);  // new index → old index
  for (std::size_t i = 0, j = 0; i < old_keys.size() && j < new_keys.size();) {
    if (old_keys[i].hash < new_keys[j].hash) ++i;
    else if (new_keys[j].hash < old_keys[i].hash) ++j;
    else match[new_keys[j++].index] = old_keys[i++].index;
  }

  // Of the matched, those in the same order in both frames stay.
  std::vector<std::uint32_t> matched_new, seq;
  for (std::uint32_t n = 0; n < after.size(); ++n)
    if (match[n] != kUnmatched) {
      matched_new.push_back(n);
      seq.push_back(match[n]);
    }
  // Before A B C and after C A B, seq is {2, 0, 1}: A and B stay, while C damages its extent in
  // both frames.
  std::vector<bool> kept_old(before.size(), false), kept_new(after.size(), false);
  for (std::uint32_t pos : longest_increasing(seq)) {
    kept_new[matched_new[pos]] = true;
    kept_old[seq[pos]] = true;
  }
  for (std::size_t i = 0; i < before.size(); ++i)
    if (!kept_old[i]) damage.add(before[i].extent);
  for (std::size_t i = 0; i < after.size(); ++i)
    if (!kept_new[i]) {
      damage.add(after[i].extent);
      // Indices here count from the trimmed span, so `head` is added back to give places in the
      // caller's `after`.
      if (added) added->push_back(std::uint32_t(head + i));
    }
}

}  // namespace loom_linux::renderer
