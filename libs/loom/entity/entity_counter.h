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
  // The caller holds the count table's exclusive lock. `type_name` has
  // static storage (type_name<T>()).
  std::uint64_t handle_created(EntityId id, std::optional<std::string_view> type_name);
  void handle_dropped(EntityId id, std::uint64_t token);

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
  // The next_free of a live handle.
  static constexpr std::uint32_t kLive = 0xfffffffeu;
  // A handle's slot; the token handed out is the slot's index and the
  // generation it was taken in, so a stale token matches nothing.
  struct Handle {
    EntityId entity {};
    std::uint32_t generation { 0 };
    std::uint32_t next_free { kNoSlot };
    // Creation order, for the report.
    std::uint64_t number { 0 };
  };
  // By entity index: the version that has live handles and how many; the
  // type name of the first sits apart, by the same index.
  struct Record {
    std::uint32_t version { 0 };
    std::uint32_t handle_count { 0 };
  };

  // The rare steps, kept out of the registration's path.
  [[gnu::noinline]] void start_record(EntityId id, std::optional<std::string_view> type_name);
  [[gnu::noinline]] void add_handle_slot();
  [[gnu::noinline]] void capture_trace(std::uint32_t slot);

  // NOTE: every clone and drop of a handle passes here (views clone theirs
  // each frame), so both tables are small-entry vectors indexed directly
  // (no hashing) whose slots are reused once grown; backtraces, only taken
  // when asked for, sit apart.
  std::vector<Handle> m_handles;
  std::vector<std::optional<Backtrace>> m_traces;
  std::uint32_t m_free_head { kNoSlot };
  std::vector<Record> m_records;
  std::vector<std::string_view> m_type_names;
  std::size_t m_live { 0 };
  std::uint64_t m_handle_counter { 0 };
};

}  // namespace loom::entity
