/*
 * Hands out slot keys for running generations and holds each generation's last task under its key,
 * so that erasing the map entry cancels the task. A slot's version rises by one on reserve and
 * again on free: slot 0 first gives {0, 1}, stands at 2 once freed and next gives {0, 3}, so the
 * old key {0, 1} no longer matches. Message ids lead to keys through a separate map, which
 * remove_message follows to reach both the task and the slot.
 */
#include "windows/ai_chat_window/message_task_manager.h"

#include <limits>

#include "xstd/panic.h"

namespace quorvel_ai_chat::windows::ai_chat_window {

MessageTaskManager::MessageTaskManager() : m_slots(std::make_shared<Slots>()) {}

MessageTaskKey MessageTaskManager::reserve_key() {
  std::lock_guard guard(m_slots->lock);
  if (!m_slots->free.empty()) {
    std::uint32_t index = m_slots->free.back();
    m_slots->free.pop_back();
    std::uint32_t& version = m_slots->versions[index];
    version += 1;  // even to odd: occupied
    return {index, version};
  }
  if (m_slots->versions.size() >= std::numeric_limits<std::uint32_t>::max()) xstd::panic("SlotMap is full");
  m_slots->versions.push_back(1);
  return {static_cast<std::uint32_t>(m_slots->versions.size() - 1), 1};
}

bool MessageTaskManager::is_current(MessageTaskKey key) const {
  std::lock_guard guard(m_slots->lock);
  return key.index < m_slots->versions.size() && m_slots->versions[key.index] == key.version && (key.version & 1);
}

void MessageTaskManager::free_key(MessageTaskKey key) {
  std::lock_guard guard(m_slots->lock);
  // An outdated key stops here, so one reservation cannot put its index on the free list twice.
  if (key.index >= m_slots->versions.size() || m_slots->versions[key.index] != key.version) return;
  m_slots->versions[key.index] += 1;  // odd to even: free
  m_slots->free.push_back(key.index);
}

void MessageTaskManager::bind_message(std::int64_t message_id, MessageTaskKey key) { m_messages[message_id] = key; }

void MessageTaskManager::store_task(MessageTaskKey key, scheduler::Task<void> task) {
  // The key may have been freed by remove_message before the generation's last task was ready to
  // store.
  if (!is_current(key)) return;  // the task goes (and is cancelled) here
  m_tasks.insert_or_assign(key.index, std::make_pair(key.version, std::move(task)));
}

bool MessageTaskManager::remove_message(std::int64_t message_id) {
  auto found = m_messages.find(message_id);
  if (found == m_messages.end()) return false;
  MessageTaskKey key = found->second;
  m_messages.erase(found);
  auto task = m_tasks.find(key.index);
  // The version is compared so that a task stored under another version of this slot is left
  // alone.
  if (task != m_tasks.end() && task->second.first == key.version) m_tasks.erase(task);
  free_key(key);
  return true;
}

std::optional<MessageTaskKey> MessageTaskManager::key_of(std::int64_t message_id) const {
  auto found = m_messages.find(message_id);
  if (found == m_messages.end()) return std::nullopt;
  return found->second;
}

std::size_t MessageTaskManager::running_task_count() const {
  std::size_t running = 0;
  // An ended task stays in the map until it is removed or replaced, so task_count() can be higher
  // than this.
  for (const auto& [index, entry] : m_tasks) running += entry.second.is_finished() ? 0 : 1;
  return running;
}

bool MessageTaskManager::has_task(MessageTaskKey key) const {
  auto found = m_tasks.find(key.index);
  return found != m_tasks.end() && found->second.first == key.version;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window
