#include "loom/entity/count_table.h"

#include <exception>

#include "xstd/panic.h"

namespace loom::entity {

EntityCountTable::EntityCountTable() { m_slots.emplace_back(0, 0); }

EntityCountTable::~EntityCountTable() {
  if (!m_leak_detector.empty() && std::uncaught_exceptions() == 0) xstd::panic(m_leak_detector.report());
}

EntityCountTable::Slot* EntityCountTable::find(EntityId id) {
  if (id.index >= m_slots.size()) return nullptr;
  Slot& slot = m_slots[id.index];
  return slot.version == id.version ? &slot : nullptr;
}

EntityId EntityCountTable::reserve() {
  ExclusiveGuard guard(m_lock);
  std::uint32_t index = 0;
  if (m_free_head < m_slots.size()) {
    index = m_free_head;
    Slot& slot = m_slots[index];
    m_free_head = static_cast<std::uint32_t>(slot.count.load(std::memory_order_relaxed));
    slot.count.store(1, std::memory_order_relaxed);
    slot.version |= 1;
  } else {
    if (m_slots.size() > 0xfffffffeu) xstd::panic("entity slot table is full");
    index = static_cast<std::uint32_t>(m_slots.size());
    m_slots.emplace_back(1, 1);
    m_free_head = static_cast<std::uint32_t>(m_slots.size());
  }
  ++m_occupied;
  return {m_slots[index].version, index};
}

bool EntityCountTable::try_increment(EntityId id) {
  SharedGuard guard(m_lock);
  Slot* slot = find(id);
  if (!slot) return false;
  auto count = slot->count.load(std::memory_order_relaxed);
  while (count != 0) {
    if (slot->count.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_relaxed))
      return true;
  }
  return false;
}

std::uint64_t EntityCountTable::register_handle(EntityId id, std::optional<std::string_view> type_name) {
  ExclusiveGuard guard(m_lock);
  return m_leak_detector.handle_created(id, type_name);
}

std::uint64_t EntityCountTable::clone_handle(EntityId id) {
  ExclusiveGuard guard(m_lock);
  Slot* slot = find(id);
  if (!slot) xstd::panic("detected over-release of a entity");
  if (slot->count.fetch_add(1, std::memory_order_relaxed) == 0) xstd::panic("Detected over-release of a entity.");
  return m_leak_detector.handle_created(id, std::nullopt);
}

void EntityCountTable::drop_handle(EntityId id, std::uint64_t handle) {
  ExclusiveGuard guard(m_lock);
  Slot* slot = find(id);
  if (!slot) xstd::panic("detected over-release of a handle.");
  auto before = slot->count.fetch_sub(1, std::memory_order_acq_rel);
  if (before == 0) xstd::panic("Detected over-release of a entity.");
  if (before == 1) m_release_queue.push_back(id);
  m_leak_detector.handle_dropped(id, handle);
}

std::vector<EntityId> EntityCountTable::take_released() {
  ExclusiveGuard guard(m_lock);
  std::vector<EntityId> released;
  released.swap(m_release_queue);
  for (EntityId id : released) {
    Slot* slot = find(id);
    if (!slot) xstd::panic("released entity has no count slot");
    slot->count.store(m_free_head, std::memory_order_relaxed);
    m_free_head = id.index;
    --m_occupied;
    slot->version += 1;
  }
  return released;
}

std::uint64_t EntityCountTable::count(EntityId id) {
  SharedGuard guard(m_lock);
  Slot* slot = find(id);
  return slot ? slot->count.load(std::memory_order_relaxed) : 0;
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
