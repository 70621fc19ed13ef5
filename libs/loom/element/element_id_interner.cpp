#include "loom/element/element_id_interner.h"

#include <algorithm>

namespace loom::element {

void GlobalElementIdInterner::insert(Slot slot) {
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = slot.id->hash() & mask;
  while (m_slots[i].id) i = (i + 1) & mask;
  m_slots[i] = std::move(slot);
  ++m_size;
}

void GlobalElementIdInterner::rebuild(std::size_t slot_count) {
  m_scratch.clear();
  for (auto& slot : m_slots)
    if (slot.id) m_scratch.push_back(std::move(slot));
  m_slots.clear();
  m_slots.resize(slot_count);
  m_size = 0;
  for (auto& slot : m_scratch) insert(std::move(slot));
  m_scratch.clear();
}

GlobalElementId GlobalElementIdInterner::intern(std::span<const ElementId> path) {
  const std::uint64_t hash = GlobalElementId::hash_of(path);
  if (!m_slots.empty()) {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask; m_slots[i].id; i = (i + 1) & mask) {
      Slot& slot = m_slots[i];
      const GlobalElementId& id = *slot.id;
      if (id.hash() != hash || !std::equal(path.begin(), path.end(), id.ids().begin(), id.ids().end())) continue;
      if (slot.asked != m_generation) {
        slot.asked = m_generation;
        ++m_asked_now;
      }
      return id;
    }
  }
  if ((m_size + 1) * 2 > m_slots.size()) rebuild(m_slots.empty() ? 64 : m_slots.size() * 2);
  GlobalElementId made(std::vector<ElementId>(path.begin(), path.end()), hash);
  insert({made, m_generation});
  ++m_asked_now;
  return made;
}

void GlobalElementIdInterner::next_generation() {
  // Kept: what the ending generation asked for. Anything older goes.
  if (m_asked_now != m_size) {
    for (auto& slot : m_slots)
      if (slot.id && slot.asked != m_generation) slot.id.reset();
    rebuild(m_slots.size());
  }
  ++m_generation;
  m_asked_now = 0;
}

}  // namespace loom::element
