#pragma once
// HistoryManager: the undo history of one text input. Each edit is recorded
// as the text it replaced and the text it inserted; edits that follow each
// other within the grouping interval share a group, and undo and redo move
// whole groups. The owner applies the replayed edits through its own edit
// operation, during which recording is suppressed.
//
//   xstd_history::HistoryManager history([&] { return clock.now(); });
//   history.record({0, 0}, "", "a");              // before the edit lands
//   history.undo([&](Range range, const std::string& text) { edit(range, text); });
//
// All offsets are UTF-8 byte offsets. Main thread only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace xstd_history {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::nanoseconds;

struct Range {
  std::size_t start { 0 };
  std::size_t end { 0 };
  friend bool operator==(const Range&, const Range&) = default;
};

struct HistoryEntry {
  std::string replaced_text;
  std::string inserted_text;
  Range replaced_range;  // in the text before the edit
  Range inserted_range;  // in the text after it
  std::uint64_t group { 0 };
  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

class HistoryManager {
 public:
  using Clock = std::function<Instant()>;
  // Applies one replayed edit: replace `range` by `text`.
  using Apply = std::function<void(Range range, const std::string& text)>;

  static constexpr std::size_t kDefaultCapacity = 1000;
  static constexpr Duration kDefaultGroupInterval = std::chrono::seconds(1);

  // `clock` is monotonic; the creation time counts as the last edit's.
  explicit HistoryManager(Clock clock, std::optional<Duration> group_interval = kDefaultGroupInterval,
                          std::size_t capacity = kDefaultCapacity);

  // Records an edit that is about to replace `replaced` (whose text is
  // `replaced_text`) by `inserted_text`. A new edit empties the redo stack:
  // its entries' offsets belong to a text that no longer exists.
  void record(Range replaced, std::string replaced_text, std::string inserted_text);

  // Moves the newest group to the redo stack and applies its inverse edits,
  // newest first. Nothing when the undo stack is empty.
  void undo(const Apply& apply);
  // Moves the newest undone group back and applies its edits in the order
  // they were first made.
  void redo(const Apply& apply);

  bool recording_suppressed() const { return m_recording_suppressed; }
  const std::deque<HistoryEntry>& undo_stack() const { return m_undo_stack; }
  const std::vector<HistoryEntry>& redo_stack() const { return m_redo_stack; }
  std::uint64_t group_counter() const { return m_group_counter; }

 private:
  Clock m_clock;
  std::deque<HistoryEntry> m_undo_stack;  // oldest first
  std::vector<HistoryEntry> m_redo_stack;  // top last
  Instant m_last_edit_time;
  std::optional<Duration> m_group_interval;
  std::uint64_t m_group_counter { 0 };
  std::size_t m_capacity;
  bool m_recording_suppressed { false };
};

}  // namespace xstd_history
