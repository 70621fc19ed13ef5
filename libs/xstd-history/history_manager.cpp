#include "xstd-history/history_manager.h"

#include <utility>

namespace xstd_history {

namespace {

// Sets the flag for a scope, so an apply callback that throws or returns
// early cannot leave recording off.
class Suppress {
 public:
  explicit Suppress(bool& flag) : m_flag(flag) { m_flag = true; }
  ~Suppress() { m_flag = false; }
  Suppress(const Suppress&) = delete;
  Suppress& operator=(const Suppress&) = delete;

 private:
  bool& m_flag;
};

// Pops the top entry and every further top entry of its group.
template <class Stack>
std::vector<HistoryEntry> pop_group(Stack& stack) {
  std::vector<HistoryEntry> batch;
  if (stack.empty()) return batch;
  std::uint64_t group = stack.back().group;
  while (!stack.empty() && stack.back().group == group) {
    batch.push_back(std::move(stack.back()));
    stack.pop_back();
  }
  return batch;
}

}  // namespace

HistoryManager::HistoryManager(Clock clock, std::optional<Duration> group_interval, std::size_t capacity)
    : m_clock(std::move(clock)), m_last_edit_time(m_clock()), m_group_interval(group_interval), m_capacity(capacity) {}

void HistoryManager::record(Range replaced, std::string replaced_text, std::string inserted_text) {
  if (m_recording_suppressed) return;
  Instant now = m_clock();
  Duration elapsed = now > m_last_edit_time ? now - m_last_edit_time : Duration::zero();
  // Exactly the interval still joins the group.
  if (!m_group_interval || elapsed > *m_group_interval) ++m_group_counter;
  m_last_edit_time = now;
  if (m_capacity == 0) return;
  if (m_undo_stack.size() >= m_capacity) m_undo_stack.pop_front();
  Range inserted {replaced.start, replaced.start + inserted_text.size()};
  m_undo_stack.push_back({std::move(replaced_text), std::move(inserted_text), replaced, inserted, m_group_counter});
  m_redo_stack.clear();
}

void HistoryManager::undo(const Apply& apply) {
  Suppress suppress(m_recording_suppressed);
  std::vector<HistoryEntry> batch = pop_group(m_undo_stack);  // newest first
  for (auto it = batch.rbegin(); it != batch.rend(); ++it) m_redo_stack.push_back(*it);
  for (const HistoryEntry& entry : batch) apply(entry.inserted_range, entry.replaced_text);
}

void HistoryManager::redo(const Apply& apply) {
  Suppress suppress(m_recording_suppressed);
  std::vector<HistoryEntry> batch = pop_group(m_redo_stack);  // newest first
  for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
    m_undo_stack.push_back(*it);
    apply(it->replaced_range, it->inserted_text);
  }
}

}  // namespace xstd_history
