#pragma once
// EntityMap: the states of all entities, indexed by EntityId, and the
// strong reference to the shared count table. Main thread only.
//
// A lease takes a state out of its entry for the time of an update and puts
// it back; finding the entry empty is the "already being updated" stop.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "loom/entity/any_entity.h"
#include "loom/entity/count_table.h"
#include "loom/entity/entity_id.h"
#include "loom/entity/entity_id_set.h"
#include "loom/util/any_box.h"
#include "loom/util/type_id.h"
#include "xstd/panic.h"

namespace loom::entity {

[[noreturn]] void panic_already_updated(std::string_view operation, std::string_view type_name);

// A leased entity state; must be given back with EntityMap::end_lease.
template <class T>
class EntityLease {
 public:
  EntityLease(EntityId id, AnyBox state) : m_id(id), m_state(std::move(state)) {}
  EntityLease(EntityLease&& other) noexcept = default;
  EntityLease& operator=(EntityLease&&) = delete;
  EntityLease(const EntityLease&) = delete;
  ~EntityLease() {
    if (m_state && std::uncaught_exceptions() == 0) xstd::panic("Leases must be ended with EntityMap::end_lease");
  }

  EntityId id() const { return m_id; }
  T& state() const { return *static_cast<T*>(m_state.raw()); }
  AnyBox take() { return std::move(m_state); }

 private:
  EntityId m_id;
  AnyBox m_state;
};

class EntityMap {
 public:
  EntityMap();
  // Drops every state first (their handles count down on a live table),
  // then closes the table, which reports leaked handles.
  ~EntityMap();
  EntityMap(const EntityMap&) = delete;
  EntityMap& operator=(const EntityMap&) = delete;

  const std::shared_ptr<EntityCountTable>& count_table() const { return m_count_table; }
  std::weak_ptr<EntityCountTable> weak_count_table() const { return m_count_table; }

  EntityId reserve() { return m_count_table->reserve(); }
  // Records the id as accessed, then stores the state.
  void insert_entity(EntityId id, AnyBox state);
  // Stores without recording (the end of an update guard).
  void store_state(EntityId id, AnyBox state);
  // The state, if the entry holds one with the id's version.
  AnyBox take_entity_state(EntityId id);

  template <class T>
  const T& read(EntityId id) const {
    record_access(id);
    const Entry* entry = find(id);
    T* state = entry ? entry->state.get<T>() : nullptr;
    if (!state) panic_already_updated("read", type_name<T>());
    return *state;
  }

  template <class T>
  EntityLease<T> lease(EntityId id, std::string_view operation = "lease") {
    record_access(id);
    AnyBox state = take_entity_state(id);
    if (!state || !state.is<T>()) {
      if (state) store_state(id, std::move(state));
      panic_already_updated(operation, type_name<T>());
    }
    return EntityLease<T>(id, std::move(state));
  }

  template <class T>
  void end_lease(EntityLease<T>& lease) {
    insert_entity(lease.id(), lease.take());
  }

  // Released entities (count zero) with their states, in release order.
  std::vector<std::pair<EntityId, AnyBox>> take_released();

  // The set of ids read, leased or stored since it was last cleared.
  void clear_accessed() { m_accessed_ids.clear(); }
  // Counts the ids as read (a reused view's reads stay subscribed).
  template <class Ids>
  void mark_accessed(const Ids& ids) {
    m_accessed_ids.insert(ids.begin(), ids.end());
  }
  const EntityIdSet& accessed() const { return m_accessed_ids; }

  bool contains(EntityId id) const { return find(id) && find(id)->state; }
  std::uint64_t occupied() const { return m_occupied; }

 private:
  struct Entry {
    std::uint32_t tag { 1 };  // 0 occupied, 1 vacant
    std::uint32_t version { 0 };
    AnyBox state;
  };
  const Entry* find(EntityId id) const;
  void record_access(EntityId id) const { m_accessed_ids.insert(id); }

  std::shared_ptr<EntityCountTable> m_count_table;
  std::vector<Entry> m_states;
  std::uint64_t m_occupied { 0 };
  mutable EntityIdSet m_accessed_ids;
};

}  // namespace loom::entity
