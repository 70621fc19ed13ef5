#include "loom/element/element_id_interner.h"

#include <algorithm>

namespace loom::element {

const GlobalElementId* GlobalElementIdInterner::Table::find(std::uint64_t hash, std::span<const ElementId> path) const {
  if (m_slots.empty()) return nullptr;
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t i = hash & mask; m_slots[i]; i = (i + 1) & mask) {
    const GlobalElementId& id = *m_slots[i];
    if (id.hash() == hash && std::equal(path.begin(), path.end(), id.ids().begin(), id.ids().end())) return &id;
  }
  return nullptr;
}

void GlobalElementIdInterner::Table::insert(const GlobalElementId& id) {
  if ((m_size + 1) * 2 > m_slots.size()) grow();
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = id.hash() & mask;
  while (m_slots[i]) i = (i + 1) & mask;
  m_slots[i] = id;
  ++m_size;
}

void GlobalElementIdInterner::Table::grow() {
  std::vector<std::optional<GlobalElementId>> old = std::move(m_slots);
  m_slots.clear();
  m_slots.resize(old.empty() ? 64 : old.size() * 2);
  m_size = 0;
  for (auto& slot : old)
    if (slot) insert(*slot);
}

void GlobalElementIdInterner::Table::clear() {
  if (m_size == 0) return;
  for (auto& slot : m_slots) slot.reset();
  m_size = 0;
}

GlobalElementId GlobalElementIdInterner::intern(std::span<const ElementId> path) {
  const std::uint64_t hash = GlobalElementId::hash_of(path);
  if (const auto* found = m_now.find(hash, path)) return *found;
  if (const auto* found = m_before.find(hash, path)) {
    m_now.insert(*found);
    return *found;
  }
  GlobalElementId made(std::vector<ElementId>(path.begin(), path.end()), hash);
  m_now.insert(made);
  return made;
}

void GlobalElementIdInterner::next_generation() {
  std::swap(m_now, m_before);
  m_now.clear();
}

}  // namespace loom::element
