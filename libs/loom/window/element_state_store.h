#pragma once
// ElementStateStore: the states elements keep from frame to frame, under
// (global id, state type). One store serves both frames: each entry carries
// the number of the last draw that touched it, and a finished draw drops the
// entries it did not touch. So a state that lives on is neither moved nor
// looked up twice, and a frame's list of touched states holds small
// references instead of keys.
//
//   auto hit = store.touch(id, type_id<S>(), draw);   // found: stamped with `draw`
//   if (!hit) ref = store.insert(id, type_id<S>(), AnyBox::make<...>(...), draw);
//   store.finish_draw(draw);                          // drops what `draw` did not touch

#include <cstdint>
#include <optional>
#include <vector>

#include "loom/element/element_id.h"
#include "loom/util/any_box.h"
#include "loom/util/type_id.h"

namespace loom::window {

// An entry of the store; stays valid while the entry lives (a draw never
// drops one before it finishes), and a stale one matches nothing.
struct ElementStateRef {
  std::uint32_t index { 0 };
  std::uint32_t generation { 0 };
  friend bool operator==(const ElementStateRef&, const ElementStateRef&) = default;
};

class ElementStateStore {
 public:
  struct Touched {
    AnyBox* box;
    ElementStateRef ref;
  };
  // The entry under (id, type), stamped as touched by `draw`; none when absent.
  std::optional<Touched> touch(const element::GlobalElementId& id, TypeId type, std::uint64_t draw);
  // Stamps the entry `ref` names as touched by `draw`; false when it is gone.
  bool touch(ElementStateRef ref, std::uint64_t draw);
  // Stores `box` under (id, type), touched by `draw`; the key is absent.
  ElementStateRef insert(const element::GlobalElementId& id, TypeId type, AnyBox box, std::uint64_t draw);
  // Drops every entry not touched by `draw`.
  void finish_draw(std::uint64_t draw);

  std::size_t size() const { return m_live; }

 private:
  struct Entry {
    std::optional<element::ElementStateKey> key;
    std::uint64_t hash { 0 };
    AnyBox box;
    std::uint64_t stamp { 0 };
    std::uint32_t generation { 0 };
    std::uint32_t next_free { kNone };
  };
  static constexpr std::uint32_t kNone = 0xffffffffu;
  static std::uint64_t hash_of(const element::GlobalElementId& id, TypeId type);
  // The slot of the index table holding (id, type)'s entry, or the empty
  // slot where it would go.
  std::size_t probe(const element::GlobalElementId& id, TypeId type, std::uint64_t hash) const;
  void place_in_index(std::uint32_t entry);
  void rebuild_index(std::size_t slot_count);
  void mark(Entry& entry, std::uint64_t draw);

  std::vector<Entry> m_entries;
  std::uint32_t m_free_head { kNone };
  // Open addressing by hash, at most half full; a slot keeps part of the
  // hash so that a probe reads an entry only when that part matches.
  struct Slot {
    std::uint32_t entry { kNone };
    std::uint32_t tag { 0 };
  };
  std::vector<Slot> m_slots;
  std::size_t m_live { 0 };
  // Live entries stamped by `m_marked_draw`.
  std::uint64_t m_marked_draw { 0 };
  std::size_t m_marked { 0 };
};

}  // namespace loom::window
