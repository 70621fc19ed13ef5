#pragma once
// EntityIdSet: a set of entity ids that keeps its storage when cleared. The
// members sit in insertion order in one vector, found again through an
// open-addressed table of their positions, so a window's read set, filled
// and cleared every frame, stops allocating once it has grown.
//
//   EntityIdSet read;
//   read.insert(id);
//   for (EntityId id : read) ...

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "loom/entity/entity_id.h"

namespace loom::entity {

class EntityIdSet {
 public:
  EntityIdSet() = default;
  EntityIdSet(std::initializer_list<EntityId> ids) {
    for (EntityId id : ids) insert(id);
  }

  // True when the id was not a member yet.
  bool insert(EntityId id) {
    if ((m_items.size() + 1) * 2 > m_slots.size()) grow();
    std::uint32_t* slot = find_slot(id);
    if (*slot != kEmpty) return false;
    *slot = static_cast<std::uint32_t>(m_items.size());
    m_items.push_back(id);
    return true;
  }
  template <class It>
  void insert(It first, It last) {
    for (; first != last; ++first) insert(*first);
  }
  // True when the id was a member. The last member takes its place.
  bool erase(EntityId id) {
    if (m_slots.empty()) return false;
    std::uint32_t* slot = find_slot(id);
    if (*slot == kEmpty) return false;
    const std::uint32_t pos = *slot;
    // Backward-shift deletion: later entries of the probe run move up
    // unless their home lies between the hole and them.
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = static_cast<std::size_t>(slot - m_slots.data());
    for (std::size_t j = (hole + 1) & mask; m_slots[j] != kEmpty; j = (j + 1) & mask) {
      const std::size_t home = home_of(m_items[m_slots[j]]);
      const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
      if (stays) continue;
      m_slots[hole] = m_slots[j];
      hole = j;
    }
    m_slots[hole] = kEmpty;
    const auto last = static_cast<std::uint32_t>(m_items.size() - 1);
    if (pos != last) {
      *find_slot(m_items[last]) = pos;
      m_items[pos] = m_items[last];
    }
    m_items.pop_back();
    return true;
  }
  bool contains(EntityId id) const {
    if (m_slots.empty()) return false;
    return m_slots[slot_index(id)] != kEmpty;
  }
  std::size_t count(EntityId id) const { return contains(id) ? 1 : 0; }
  // The member's place in iteration order; erasing moves the last member.
  std::optional<std::size_t> position(EntityId id) const {
    if (m_slots.empty()) return std::nullopt;
    const std::uint32_t slot = m_slots[slot_index(id)];
    if (slot == kEmpty) return std::nullopt;
    return slot;
  }
  std::size_t size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }
  void clear() {
    if (m_items.empty()) return;
    m_items.clear();
    std::fill(m_slots.begin(), m_slots.end(), kEmpty);
  }
  std::vector<EntityId>::const_iterator begin() const { return m_items.begin(); }
  std::vector<EntityId>::const_iterator end() const { return m_items.end(); }
  // Equal members, in any order.
  friend bool operator==(const EntityIdSet& a, const EntityIdSet& b) {
    if (a.size() != b.size()) return false;
    for (EntityId id : a)
      if (!b.contains(id)) return false;
    return true;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xffffffffu;

  std::size_t home_of(EntityId id) const { return (EntityIdHash {}(id) >> 32) & (m_slots.size() - 1); }
  // The id's slot, or the empty slot where it would go.
  std::size_t slot_index(EntityId id) const {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = home_of(id);
    while (m_slots[i] != kEmpty && !(m_items[m_slots[i]] == id)) i = (i + 1) & mask;
    return i;
  }
  std::uint32_t* find_slot(EntityId id) { return &m_slots[slot_index(id)]; }
  // Out of line: inserts, on the path of every cached view, stay small.
  [[gnu::noinline]] void grow() {
    m_slots.assign(m_slots.empty() ? 16 : m_slots.size() * 2, kEmpty);
    for (std::size_t n = 0; n < m_items.size(); ++n) *find_slot(m_items[n]) = static_cast<std::uint32_t>(n);
  }

  std::vector<EntityId> m_items;
  std::vector<std::uint32_t> m_slots;
};

}  // namespace loom::entity
