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

#include "loom/entity/entity_id.h"
#include "loom/util/backtrace.h"

namespace loom::entity {

struct LeakRecord {
  std::unordered_map<std::uint64_t, std::optional<Backtrace>> handles;
  std::string type_name;
};

class LeakDetector {
 public:
  // The caller holds the count table's exclusive lock.
  std::uint64_t handle_created(EntityId id, std::optional<std::string_view> type_name);
  void handle_dropped(EntityId id, std::uint64_t handle);

  bool empty() const { return m_entity_records.empty(); }
  const std::unordered_map<EntityId, LeakRecord>& records() const { return m_entity_records; }
  // One "Leaked handle for entity " entry per registered handle.
  std::string report() const;

  // Whether registrations capture backtraces (read from the environment on
  // first use).
  static bool backtraces_enabled();

 private:
  std::unordered_map<EntityId, LeakRecord> m_entity_records;
  std::uint64_t m_handle_counter { 0 };
};

}  // namespace loom::entity
