/*
 * Keeps focus slots alive by counting the handles that point at them. Creating a slot, changing
 * its tab settings and freeing it take the map's lock exclusively; retaining and releasing take it
 * shared and change only the atomic count. Dropping the last handle leaves the slot occupied until
 * free_unreferenced() collects it. A slot's version is odd while occupied and even while free, so
 * an id from an earlier use no longer matches.
 */
#include "loom/focus/focus_handle.h"

#include "xstd/panic.h"

namespace loom::focus {

std::string FocusId::debug() const {
  return "FocusId(" + std::to_string(index) + "v" + std::to_string(version) + ")";
}

FocusMap::FocusMap() { m_slots.emplace_back(); }

// The caller must hold m_lock and use the pointer only while holding it, since create() may
// reallocate m_slots.
FocusMap::Slot* FocusMap::find(FocusId id) {
  if (id.index == 0 || id.index >= m_slots.size()) return nullptr;
  Slot& slot = m_slots[id.index];
  return slot.version == id.version ? &slot : nullptr;
}

FocusId FocusMap::create() {
  ExclusiveGuard guard(m_lock);
  std::uint32_t index = 0;
  if (m_free_head != 0) {
    index = m_free_head;
    m_free_head = m_slots[index].next_free;
    // Freeing left the version even, and this makes it odd again: a slot first used as 1 is freed
    // as 2 and reused as 3, so ids holding 1 fail in find().
    m_slots[index].version |= 1;
  } else {
    if (m_slots.size() > 0xfffffffeu) xstd::panic("focus slot table is full");
    index = static_cast<std::uint32_t>(m_slots.size());
    m_slots.emplace_back();
    m_slots[index].version = 1;
  }
  Slot& slot = m_slots[index];
  slot.count.store(1);
  slot.tab_index = 0;
  slot.tab_stop = false;
  ++m_occupied;
  return {slot.version, index};
}

bool FocusMap::try_retain(FocusId id, std::int64_t* tab_index, bool* tab_stop) {
  SharedGuard guard(m_lock);
  Slot* slot = find(id);
  if (!slot) return false;
  auto count = slot->count.load();
  // A count of 0 is final, as the slot is then due for collection. A failed exchange reloads
  // count, so the test runs again on the current value.
  while (count != 0) {
    if (slot->count.compare_exchange_weak(count, count + 1)) {
      *tab_index = slot->tab_index;
      *tab_stop = slot->tab_stop;
      return true;
    }
  }
  return false;
}

void FocusMap::release(FocusId id) {
  SharedGuard guard(m_lock);
  Slot* slot = find(id);
  if (!slot) xstd::panic("focus handle released after its slot was freed");
  slot->count.fetch_sub(1);
}

void FocusMap::set_tab(FocusId id, std::optional<std::int64_t> tab_index, std::optional<bool> tab_stop) {
  ExclusiveGuard guard(m_lock);
  Slot* slot = find(id);
  if (!slot) return;
  if (tab_index) slot->tab_index = *tab_index;
  if (tab_stop) slot->tab_stop = *tab_stop;
}

std::vector<FocusId> FocusMap::free_unreferenced() {
  ExclusiveGuard guard(m_lock);
  std::vector<FocusId> freed;
  for (std::uint32_t i = 1; i < m_slots.size(); ++i) {
    Slot& slot = m_slots[i];
    if (!(slot.version & 1) || slot.count.load() != 0) continue;
    // Recorded before the version moves on, so the caller gets the id that the handles held.
    freed.push_back({slot.version, i});
    slot.version += 1;
    slot.next_free = m_free_head;
    m_free_head = i;
    --m_occupied;
  }
  return freed;
}

std::uint32_t FocusMap::occupied() {
  SharedGuard guard(m_lock);
  return m_occupied;
}

std::uint64_t FocusMap::count(FocusId id) {
  SharedGuard guard(m_lock);
  Slot* slot = find(id);
  return slot ? slot->count.load() : 0;
}

// m_id is declared before m_map, so create() runs before the pointer is moved from. The map must
// not be null.
FocusHandle::FocusHandle(std::shared_ptr<FocusMap> map) : m_id(map->create()), m_map(std::move(map)) {}

std::optional<FocusHandle> FocusHandle::for_id(FocusId id, const std::shared_ptr<FocusMap>& map) {
  FocusHandle handle;
  // The handle has no map until the retain succeeds, so on failure its destructor releases
  // nothing.
  if (!map || !map->try_retain(id, &handle.m_tab_index, &handle.m_tab_stop)) return std::nullopt;
  handle.m_id = id;
  handle.m_map = map;
  return handle;
}

std::optional<FocusHandle> FocusHandle::for_optional_id(std::optional<FocusId> id,
                                                        const std::shared_ptr<FocusMap>& map) {
  if (!id) return std::nullopt;
  return for_id(*id, map);
}

// The copy takes a count of its own and reads the tab settings from the slot, which may be newer
// than those cached in other.
FocusHandle::FocusHandle(const FocusHandle& other) {
  if (other.empty()) return;
  auto copy = for_id(other.m_id, other.m_map);
  if (!copy) xstd::panic("focus handle copied after its slot was freed");
  *this = std::move(*copy);
}

FocusHandle& FocusHandle::operator=(const FocusHandle& other) {
  if (this != &other) *this = FocusHandle(other);
  return *this;
}

FocusHandle::FocusHandle(FocusHandle&& other) noexcept
    : m_id(other.m_id), m_map(std::move(other.m_map)), m_tab_index(other.m_tab_index), m_tab_stop(other.m_tab_stop) {}

FocusHandle& FocusHandle::operator=(FocusHandle&& other) noexcept {
  if (this != &other) {
    // Gives back the old count before the members are overwritten; without the self check this
    // would empty the handle.
    release_slot();
    m_id = other.m_id;
    m_map = std::move(other.m_map);
    m_tab_index = other.m_tab_index;
    m_tab_stop = other.m_tab_stop;
  }
  return *this;
}

FocusHandle::~FocusHandle() { release_slot(); }

void FocusHandle::release_slot() {
  if (!m_map) return;
  m_map->release(m_id);
  // Emptying the pointer makes a second call do nothing, so each count is given back once.
  m_map.reset();
}

FocusHandle& FocusHandle::set_tab_index(std::int64_t index) {
  m_tab_index = index;
  if (m_map) m_map->set_tab(m_id, index, std::nullopt);
  return *this;
}

FocusHandle& FocusHandle::set_tab_stop(bool tab_stop) {
  m_tab_stop = tab_stop;
  if (m_map) m_map->set_tab(m_id, std::nullopt, tab_stop);
  return *this;
}

}  // namespace loom::focus
