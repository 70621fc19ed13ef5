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

GlobalElementId GlobalElementIdInterner::answer(const GlobalElementId& id) {
  if (id.m_path->asked != m_generation) {
    id.m_path->asked = m_generation;
    ++m_asked_now;
  }
  m_asked.push_back(id);
  return id;
}

GlobalElementId GlobalElementIdInterner::intern(std::span<const ElementId> path) {
  if (m_next < m_previous.size()) {
    GlobalElementId& expected = m_previous[m_next];
    if (std::equal(path.begin(), path.end(), expected.ids().begin(), expected.ids().end())) {
      ++m_next;
      if (expected.m_path->asked != m_generation) {
        expected.m_path->asked = m_generation;
        ++m_asked_now;
      }
      // Passed by now: it moves over (no count traffic), and the copy
      // handed out is the one count this costs.
      m_asked.push_back(std::move(expected));
      return m_asked.back();
    }
  }
  const std::uint64_t hash = GlobalElementId::hash_of(path);
  if (!m_slots.empty()) {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask; m_slots[i].id; i = (i + 1) & mask) {
      const GlobalElementId& id = *m_slots[i].id;
      if (id.hash() != hash || !std::equal(path.begin(), path.end(), id.ids().begin(), id.ids().end())) continue;
      // A path left out since the last frame: the order picks up after it.
      if (m_next + 1 < m_previous.size() && m_previous[m_next + 1].m_path == id.m_path) m_next += 2;
      return answer(id);
    }
  }
  if ((m_size + 1) * 2 > m_slots.size()) rebuild(m_slots.empty() ? 64 : m_slots.size() * 2);
  GlobalElementId made(std::vector<ElementId>(path.begin(), path.end()), hash);
  insert({made});
  return answer(made);
}

void GlobalElementIdInterner::next_generation() {
  // Kept: what the ending generation asked for. Anything older goes.
  if (m_asked_now != m_size) {
    for (auto& slot : m_slots)
      if (slot.id && slot.id->m_path->asked != m_generation) slot.id.reset();
    rebuild(m_slots.size());
  }
  ++m_generation;
  m_asked_now = 0;
  m_previous.swap(m_asked);
  m_asked.clear();
  m_next = 0;
}

}  // namespace loom::element
