#pragma once
// LeakDetector: the live handles of every entity, each with the backtrace
// of its creation when "LEAK_BACKTRACE" is set to a non-empty value (read
// once, at the first registration). When the count table is released with
// handles still registered, the report names each of them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/entity/entity_id.h"
#include "loom/util/backtrace.h"

namespace loom::entity {

class LeakDetector {
 public:
  // The caller holds the count table's exclusive lock.
  std::uint64_t handle_created(EntityId id, std::optional<std::string_view> type_name);
  void handle_dropped(EntityId id, std::uint64_t handle);

  bool empty() const { return m_live == 0; }
  // The type name an entity with live handles was created under.
  std::optional<std::string_view> type_name(EntityId id) const;
  // One "Leaked handle for entity " entry per registered handle, by entity
  // and then by handle number.
  std::string report() const;

  // Whether registrations capture backtraces (read from the environment on
  // first use).
  static bool backtraces_enabled();

 private:
  static constexpr std::uint32_t kNoSlot = 0xffffffffu;
  // A handle's slot; the token handed out is the slot's index and the
  // generation it was taken in, so a stale token matches nothing.
  struct Handle {
    EntityId entity {};
    std::uint32_t generation { 0 };
    bool live { false };
    std::uint32_t next_free { kNoSlot };
    // Creation order, for the report.
    std::uint64_t number { 0 };
    std::optional<Backtrace> trace;
  };
  // By entity index: the version that has live handles, how many, and the
  // type name of the first.
  struct Record {
    std::uint32_t version { 0 };
    std::size_t handle_count { 0 };
    std::string type_name;
  };

  // NOTE: every clone and drop of a handle passes here (views clone theirs
  // each frame), so both tables are vectors indexed directly (no hashing)
  // whose slots are reused once grown.
  std::vector<Handle> m_handles;
  std::uint32_t m_free_head { kNoSlot };
  std::vector<Record> m_records;
  std::size_t m_live { 0 };
  std::uint64_t m_handle_counter { 0 };
};

}  // namespace loom::entity
