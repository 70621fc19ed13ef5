#pragma once
// MessageTaskManager: the chat window's registry of running generations.
// A key (slot index and version) is reserved before a generation's stages
// are built, the assistant message id is bound to it, and the generation's
// last task is stored under it; "Stop generation" removes the entry, which
// drops (cancels) the task. A freed slot comes back with a new version, so
// a task stored under an outdated key is dropped instead of kept.
//
//   auto key = manager.reserve_key();
//   manager.bind_message(assistant_id, key);
//   manager.store_task(key, std::move(title_task));
//   manager.remove_message(assistant_id);   // cancels it

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "scheduler/task.h"

namespace quorvel_ai_chat::windows::ai_chat_window {

struct MessageTaskKey {
  std::uint32_t index { 0 };
  std::uint32_t version { 0 };
  friend bool operator==(const MessageTaskKey&, const MessageTaskKey&) = default;
};

class MessageTaskManager {
 public:
  MessageTaskManager();

  // Stops the program with "SlotMap is full" when no slot index is left.
  MessageTaskKey reserve_key();
  // Replaces an earlier key of the same message (whose task stays stored).
  void bind_message(std::int64_t message_id, MessageTaskKey key);
  // A task already stored for the key is dropped; a task for an outdated
  // key is dropped instead of stored.
  void store_task(MessageTaskKey key, scheduler::Task<void> task);
  // Drops the message's task and frees its key; false when none was bound.
  bool remove_message(std::int64_t message_id);

  std::optional<MessageTaskKey> key_of(std::int64_t message_id) const;
  bool has_task(MessageTaskKey key) const;
  std::size_t task_count() const { return m_tasks.size(); }
  // Stored tasks that have not ended yet.
  std::size_t running_task_count() const;

 private:
  struct Slots {
    std::mutex lock;
    std::vector<std::uint32_t> versions;  // odd: occupied
    std::vector<std::uint32_t> free;
  };
  bool is_current(MessageTaskKey key) const;
  void free_key(MessageTaskKey key);

  // NOTE: the allocator is shared so that keys can be reserved where only
  // the manager's value is read.
  std::shared_ptr<Slots> m_slots;
  std::unordered_map<std::uint32_t, std::pair<std::uint32_t, scheduler::Task<void>>> m_tasks;
  std::unordered_map<std::int64_t, MessageTaskKey> m_messages;
};

}  // namespace quorvel_ai_chat::windows::ai_chat_window
