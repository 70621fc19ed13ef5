/*
 * Counts the handles of entities in a vector of versioned slots and registers those handles with
 * the leak detector. reserve hands out a slot whose count of 1 already stands for the first
 * handle, which register_handle then records; clones and upgrades add to it. An id whose count
 * drops to zero waits in a queue until take_released makes its slot vacant. After close, drops
 * leave the counts alone and only track how many handles remain.
 */
#include "loom/entity/count_table.h"

#include <exception>

#include "xstd/panic.h"

namespace loom::entity {

EntityCountTable::EntityCountTable() { m_slots.push_back({0, 0}); }

EntityCountTable::~EntityCountTable() {
  if (!m_closed && !m_leak_detector.empty() && std::uncaught_exceptions() == 0) xstd::panic(m_leak_detector.report());
}

EntityId EntityCountTable::reserve() {
  ExclusiveGuard guard(m_lock);
  std::uint32_t index = 0;
  // Vacant slots are chained through their count field; the chain ends in an index equal to
  // m_slots.size(), which means a new slot must be appended.
  if (m_free_head < m_slots.size()) {
    index = m_free_head;
    Slot& slot = m_slots[index];
    m_free_head = static_cast<std::uint32_t>(slot.count);
    slot.count = 1;
    // take_released left the version even, so setting the low bit gives a new odd one: 1 became 2
    // there and is 3 here, which keeps ids of version 1 stale.
    slot.version |= 1;
  } else {
    // Index 0xffffffff marks the null id, so 0xfffffffe is the last one given out.
    if (m_slots.size() > 0xfffffffeu) xstd::panic("entity slot table is full");
    index = static_cast<std::uint32_t>(m_slots.size());
    m_slots.push_back({1, 1});
    m_free_head = static_cast<std::uint32_t>(m_slots.size());
  }
  ++m_occupied;
  return {m_slots[index].version, index};
}

std::uint64_t EntityCountTable::register_handle(EntityId id, std::optional<std::string_view> type_name) {
  ExclusiveGuard guard(m_lock);
  ++m_handles;
  return m_leak_detector.handle_created(id, type_name);
}

std::uint64_t EntityCountTable::clone_handle(EntityId id) {
  ExclusiveGuard guard(m_lock);
  if (m_closed) xstd::panic("cannot clone an entity handle after its entity map is gone");
  Slot* slot = find(id);
  if (!slot) xstd::panic("detected over-release of a entity");
  if (slot->count++ == 0) xstd::panic("Detected over-release of a entity.");
  ++m_handles;
  return m_leak_detector.handle_created(id, std::nullopt);
}

std::optional<std::uint64_t> EntityCountTable::upgrade_handle(EntityId id) {
  ExclusiveGuard guard(m_lock);
  if (m_closed) return std::nullopt;
  Slot* slot = find(id);
  if (!slot || slot->count == 0) return std::nullopt;
  ++slot->count;
  ++m_handles;
  return m_leak_detector.handle_created(id, std::nullopt);
}

void EntityCountTable::drop_handle(EntityId id, std::uint64_t handle) {
  {
    ExclusiveGuard guard(m_lock);
    --m_handles;
    m_leak_detector.handle_dropped(id, handle);
    if (!m_closed) {
      Slot* slot = find(id);
      if (!slot) xstd::panic("detected over-release of a handle.");
      const auto before = slot->count--;
      if (before == 0) xstd::panic("Detected over-release of a entity.");
      if (before == 1) m_release_queue.push_back(id);
      return;
    }
    if (m_handles != 0) return;
  }
  // The last handle of a closed table is gone: no one can take one again,
  // so the table lets itself go (after the lock, which goes with it).
  free_closed();
}

// Moving into a local empties the member first; the table may be destroyed when the local goes out
// of scope, so nothing may touch it after this call.
void EntityCountTable::free_closed() { std::shared_ptr<EntityCountTable> last = std::move(m_keep_alive); }

void EntityCountTable::close() {
  ExclusiveGuard guard(m_lock);
  if (m_closed) return;
  m_closed = true;
  if (!m_leak_detector.empty() && std::uncaught_exceptions() == 0) xstd::panic(m_leak_detector.report());
  if (m_handles > 0) m_keep_alive = shared_from_this();
}

std::vector<EntityId> EntityCountTable::take_released() {
  ExclusiveGuard guard(m_lock);
  std::vector<EntityId> released;
  released.swap(m_release_queue);
  for (EntityId id : released) {
    Slot* slot = find(id);
    if (!slot) xstd::panic("released entity has no count slot");
    // Slots vacated last are reused first: after 5 and then 7, reserve gives 7 and then 5.
    slot->count = m_free_head;
    m_free_head = id.index;
    --m_occupied;
    slot->version += 1;
  }
  return released;
}

std::uint64_t EntityCountTable::count(EntityId id) {
  SharedGuard guard(m_lock);
  Slot* slot = find(id);
  return slot ? slot->count : 0;
}

std::uint32_t EntityCountTable::occupied() {
  SharedGuard guard(m_lock);
  return m_occupied;
}

std::string EntityCountTable::leak_report() {
  ExclusiveGuard guard(m_lock);
  return m_leak_detector.report();
}

}  // namespace loom::entity
