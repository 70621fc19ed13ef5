#pragma once
// EntityCountTable: the handle counts of all entities, shared by the entity
// map and every handle, so handles may be cloned and dropped on any thread.
// One reader-writer lock guards it; every change (a handle's clone, drop or
// weak upgrade, which change its count and its leak record together, a
// reservation, taking the release queue) is one exclusive hold.
//
// The entity map owns the table and weak handles watch it; a counted handle
// holds a plain pointer, kept valid by the table itself: once the map closes
// it, the table keeps itself alive until the last registered handle is
// dropped (views clone and drop handles every frame, so a clone is one lock
// hold and no reference-count traffic).

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "loom/entity/entity_counter.h"
#include "loom/entity/entity_id.h"
#include "loom/util/rw_lock.h"

namespace loom::entity {

class EntityCountTable : public std::enable_shared_from_this<EntityCountTable> {
 public:
  EntityCountTable();
  // Reports leaked handles (the program stops) unless unwinding or closed.
  ~EntityCountTable();
  EntityCountTable(const EntityCountTable&) = delete;
  EntityCountTable& operator=(const EntityCountTable&) = delete;

  // A slot for a new entity with count 1.
  EntityId reserve();

  // Registers the first handle of a reserved id.
  std::uint64_t register_handle(EntityId id, std::optional<std::string_view> type_name);
  // Counts one more handle of a live entity and registers it: a clone.
  std::uint64_t clone_handle(EntityId id);
  // Counts one more handle only while the count is above zero and the map
  // is open, and registers it: a weak upgrade.
  std::optional<std::uint64_t> upgrade_handle(EntityId id);
  // Counts one handle less and unregisters it; the last one queues the id
  // for release: a drop. Once closed, the last registered handle's drop
  // frees the table.
  void drop_handle(EntityId id, std::uint64_t handle);

  // The entity map is gone: reports leaked handles (the program stops)
  // unless unwinding; clones stop and upgrades fail from now on.
  void close();

  // Takes the release queue and frees the slots of its ids, in queue order.
  std::vector<EntityId> take_released();

  // For tests and diagnostics.
  std::uint64_t count(EntityId id);
  std::uint32_t occupied();
  std::string leak_report();

 private:
  // Changed only under the exclusive lock, read under either.
  struct Slot {
    std::uint64_t count { 0 };  // next vacant index while vacant
    std::uint32_t version { 0 };
  };
  Slot* find(EntityId id) {
    if (id.index >= m_slots.size()) return nullptr;
    Slot& slot = m_slots[id.index];
    return slot.version == id.version ? &slot : nullptr;
  }

  [[gnu::noinline]] void free_closed();

  RwLock m_lock;
  std::vector<Slot> m_slots;
  std::uint32_t m_free_head { 1 };
  std::uint32_t m_occupied { 0 };
  // The handles holding a pointer to the table.
  std::uint64_t m_handles { 0 };
  bool m_closed { false };
  // Set by close() while handles remain.
  std::shared_ptr<EntityCountTable> m_keep_alive;
  std::vector<EntityId> m_release_queue;
  LeakDetector m_leak_detector;
};

}  // namespace loom::entity
