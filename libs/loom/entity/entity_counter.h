#pragma once
// LeakDetector: the live handles of every entity, each with the backtrace
// of its creation when "LEAK_BACKTRACE" is set to a non-empty value (read
// once, at the first registration). When the count table is released with
// handles still registered, the report names each of them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "loom/entity/entity_id.h"
#include "loom/entity/entity_id_set.h"
#include "loom/util/backtrace.h"

namespace loom::entity {

// An entity's handles: how many live, under the type name of its creation.
struct LeakRecord {
  std::size_t handle_count { 0 };
  std::string type_name;
};

class LeakDetector {
 public:
  // The caller holds the count table's exclusive lock.
  std::uint64_t handle_created(EntityId id, std::optional<std::string_view> type_name);
  void handle_dropped(EntityId id, std::uint64_t handle);

  bool empty() const { return m_entity_records.empty(); }
  const std::unordered_map<EntityId, LeakRecord>& records() const { return m_entity_records; }
  // One "Leaked handle for entity " entry per registered handle, by entity
  // and then by handle number.
  std::string report() const;

  // Whether registrations capture backtraces (read from the environment on
  // first use).
  static bool backtraces_enabled();

 private:
  struct Handle {
    EntityId entity {};
    std::optional<Backtrace> trace;
  };
  // A handle number as a member of an id set (both are 64 bits).
  static EntityId number_key(std::uint64_t number) {
    return {static_cast<std::uint32_t>(number >> 32), static_cast<std::uint32_t>(number)};
  }

  // NOTE: every clone and drop of a handle passes here (views clone theirs
  // each frame), so the live handle numbers sit in a flat set that stops
  // allocating once grown, and their entities and backtraces in a vector in
  // the set's order.
  EntityIdSet m_numbers;
  std::vector<Handle> m_handles;
  std::unordered_map<EntityId, LeakRecord> m_entity_records;
  std::uint64_t m_handle_counter { 0 };
};

}  // namespace loom::entity
