/*
 * Finds or makes the one shared path for a parent and a child id. A request is tried against the
 * last generation's order, then against the hash table, and allocates only if both fail. Either
 * way the path is stamped with the current generation, and next_generation drops those with an
 * older stamp.
 */
#include "loom/element/element_id_interner.h"

#include <algorithm>

namespace loom::element {

// The slot count must be a power of two, so that the mask wraps the probe from the last slot to
// slot 0. The caller ensures that the path is new and that a slot is free, or the loop would not
// end.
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
  // A path asked for twice is counted once but listed twice.
  if (id.m_path->asked != m_generation) {
    id.m_path->asked = m_generation;
    ++m_asked_now;
  }
  m_asked.push_back(id);
  return id;
}

namespace {
// Whether the interned `path` is `parent`'s path extended by `child`.
template <class Path>
bool extends(const Path& path, const Path* parent, const ElementId& child) {
  // The parent's address is enough: it is interned once, and the path keeps it alive, so the
  // address is not reused meanwhile.
  return path.parent.get() == parent && path.ids.back() == child;
}
}  // namespace

GlobalElementId GlobalElementIdInterner::intern_child(const GlobalElementId* parent, ElementId child) {
  const GlobalElementId::Path* parent_path = parent ? parent->m_path.get() : nullptr;
  if (m_next < m_previous.size()) {
    GlobalElementId& expected = m_previous[m_next];
    if (extends(*expected.m_path, parent_path, child)) {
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
  const std::uint64_t hash = GlobalElementId::child_hash(parent ? parent->hash() : GlobalElementId::kRootHash, child);
  // If the last order was A, B, C, D and B is skipped now, C is found here and `m_next` moves on
  // to D.
  if (!m_slots.empty()) {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask; m_slots[i].id; i = (i + 1) & mask) {
      const GlobalElementId& id = *m_slots[i].id;
      if (id.hash() != hash || !extends(*id.m_path, parent_path, child)) continue;
      // A path left out since the last frame: the order picks up after it.
      if (m_next + 1 < m_previous.size() && m_previous[m_next + 1].m_path == id.m_path) m_next += 2;
      return answer(id);
    }
  }
  // Grown before inserting: 64 slots take 32 paths and the 33rd doubles them, so a probe has an
  // empty slot to stop at.
  if ((m_size + 1) * 2 > m_slots.size()) rebuild(m_slots.empty() ? 64 : m_slots.size() * 2);
  std::vector<ElementId> ids;
  ids.reserve((parent ? parent->size() : 0) + 1);
  if (parent) ids.assign(parent->ids().begin(), parent->ids().end());
  ids.push_back(std::move(child));
  GlobalElementId made(std::move(ids), hash, parent ? parent->m_path : nullptr);
  insert({made});
  return answer(made);
}

GlobalElementId GlobalElementIdInterner::intern(std::span<const ElementId> path) {
  if (path.empty()) return GlobalElementId(std::vector<ElementId> {});
  std::optional<GlobalElementId> id;
  for (const auto& one : path) id = intern_child(id ? &*id : nullptr, one);
  return *id;
}

void GlobalElementIdInterner::next_generation() {
  // Kept: what the ending generation asked for. Anything older goes.
  if (m_asked_now != m_size) {
    for (auto& slot : m_slots)
      if (slot.id && slot.id->m_path->asked != m_generation) slot.id.reset();
    // Emptied slots would end a probe too early, so the kept paths are placed anew.
    rebuild(m_slots.size());
  }
  ++m_generation;
  m_asked_now = 0;
  m_previous.swap(m_asked);
  m_asked.clear();
  m_next = 0;
}

}  // namespace loom::element
