#pragma once
// EntityCountTable: the handle counts of all entities, shared by the entity
// map (strongly) and every handle (weakly), so handles may be cloned and
// dropped on any thread. One reader-writer lock guards it: weak upgrades
// change a count under the shared lock; a handle's clone and drop change
// its count and its leak record under one exclusive hold (views clone and
// drop theirs every frame); reservation and taking the release queue are
// exclusive.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "loom/entity/entity_counter.h"
#include "loom/entity/entity_id.h"
#include "loom/util/rw_lock.h"

namespace loom::entity {

class EntityCountTable {
 public:
  EntityCountTable();
  // Reports leaked handles (the program stops) unless unwinding.
  ~EntityCountTable();
  EntityCountTable(const EntityCountTable&) = delete;
  EntityCountTable& operator=(const EntityCountTable&) = delete;

  // A slot for a new entity with count 1.
  EntityId reserve();
  // Counts one more handle only while the count is above zero (a weak upgrade).
  bool try_increment(EntityId id);

  std::uint64_t register_handle(EntityId id, std::optional<std::string_view> type_name);
  // Counts one more handle of a live entity and registers it: a clone.
  std::uint64_t clone_handle(EntityId id);
  // Counts one handle less and unregisters it; the last one queues the id
  // for release: a drop.
  void drop_handle(EntityId id, std::uint64_t handle);

  // Takes the release queue and frees the slots of its ids, in queue order.
  std::vector<EntityId> take_released();

  // For tests and diagnostics.
  std::uint64_t count(EntityId id);
  std::uint32_t occupied();
  std::string leak_report();

 private:
  struct Slot {
    std::atomic<std::uint64_t> count { 0 };  // next vacant index while vacant
    std::uint32_t version { 0 };
    Slot() = default;
    Slot(std::uint64_t c, std::uint32_t v) : count(c), version(v) {}
    Slot(const Slot& other) : count(other.count.load(std::memory_order_relaxed)), version(other.version) {}
  };
  Slot* find(EntityId id);

  RwLock m_lock;
  std::vector<Slot> m_slots;
  std::uint32_t m_free_head { 1 };
  std::uint32_t m_occupied { 0 };
  std::vector<EntityId> m_release_queue;
  LeakDetector m_leak_detector;
};

}  // namespace loom::entity
