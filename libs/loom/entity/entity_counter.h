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
    std::uint64_t number { 0 };
    EntityId entity {};
    std::optional<Backtrace> trace;
  };
  // NOTE: every clone and drop of a handle passes here (views clone theirs
  // each frame), so live handles sit in one flat vector found through an
  // open-addressed table of their places, which stops allocating once grown.
  class HandleTable {
   public:
    void insert(Handle handle);
    // False when the number is not registered.
    bool erase(std::uint64_t number, EntityId entity);
    const std::vector<Handle>& handles() const { return m_handles; }

   private:
    static constexpr std::uint32_t kEmpty = 0xffffffffu;
    std::size_t home_of(std::uint64_t number) const;
    std::uint32_t* find_slot(std::uint64_t number);
    void grow();
    std::vector<Handle> m_handles;
    std::vector<std::uint32_t> m_slots;
  };

  std::unordered_map<EntityId, LeakRecord> m_entity_records;
  HandleTable m_handles;
  std::uint64_t m_handle_counter { 0 };
};

}  // namespace loom::entity
