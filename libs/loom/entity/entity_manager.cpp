/*
 * Stores entity states by index and moves them in and out for leases and release. An entry matches
 * an id only while it is occupied and has the same version; a leased one stays occupied with an
 * empty state, which is how a second lease is noticed. The count table decides which ids are
 * released.
 */
#include "loom/entity/entity_manager.h"

#include <string>

namespace loom::entity {

void panic_already_updated(std::string_view operation, std::string_view type_name) {
  std::string text = "cannot ";
  text += operation;
  text += ' ';
  text += type_name;
  text += " while it is already being updated";
  xstd::panic(text);
}

EntityMap::EntityMap() : m_count_table(std::make_shared<EntityCountTable>()) {}

EntityMap::~EntityMap() {
  // States may own handles of other entities; dropping those needs the table.
  std::vector<Entry> states = std::move(m_states);
  states.clear();
  m_accessed_ids.clear();
  m_count_table->close();
  m_count_table.reset();
}

const EntityMap::Entry* EntityMap::find(EntityId id) const {
  if (id.index >= m_states.size()) return nullptr;
  const Entry& entry = m_states[id.index];
  if (entry.tag != 0 || entry.version != id.version) return nullptr;
  return &entry;
}

void EntityMap::insert_entity(EntityId id, AnyBox state) {
  record_access(id);
  store_state(id, std::move(state));
}

void EntityMap::store_state(EntityId id, AnyBox state) {
  if (id.index >= m_states.size()) m_states.resize(static_cast<std::size_t>(id.index) + 1);
  Entry& entry = m_states[id.index];
  if (entry.tag == 0 && entry.version == id.version) {
    AnyBox old = std::exchange(entry.state, std::move(state));
    return;
  }
  // The signed difference copes with wraparound: entry 5 against id 3 gives 2, so the entry is
  // newer, and so is entry 1 against id 0xffffffff.
  if (entry.tag == 0 && static_cast<std::int32_t>(entry.version - id.version) > 0) {
    return;  // a newer entity holds the entry: `state` is dropped
  }
  if (entry.tag != 0) ++m_occupied;
  // The old state is destroyed at the end of the function, after the entry has its new tag and
  // version.
  AnyBox old = std::exchange(entry.state, std::move(state));
  entry.tag = 0;
  entry.version = id.version | 1;
}

AnyBox EntityMap::take_entity_state(EntityId id) {
  if (id.index >= m_states.size()) return {};
  Entry& entry = m_states[id.index];
  if (entry.tag != 0 || entry.version != id.version) return {};
  return std::move(entry.state);
}

// States are returned rather than destroyed here; handles dropped by their destructors may queue
// further ids, which a later call takes.
std::vector<std::pair<EntityId, AnyBox>> EntityMap::take_released() {
  std::vector<std::pair<EntityId, AnyBox>> released;
  for (EntityId id : m_count_table->take_released()) {
    m_accessed_ids.erase(id);
    AnyBox state = take_entity_state(id);
    if (!state) continue;  // reserved and never stored, or leased right now
    m_states[id.index].tag = 1;
    --m_occupied;
    released.emplace_back(id, std::move(state));
  }
  return released;
}

}  // namespace loom::entity
