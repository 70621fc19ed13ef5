#pragma once
// TabStops: one frame's focusable elements in tab order. Paint inserts
// every element with a focus handle; groups with a tab index make their
// members sort together at the group's place. Tab and Shift-Tab walk the
// order with wrap-around, skipping elements that are not tab stops. A trap
// (a modal's content) keeps them among its own stops: from inside it they
// wrap around within it, from outside they go into the last one painted.
// Paint only logs; the order is built from the log when it is first asked
// for, as every frame logs its stops and few frames are ever tabbed through.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <variant>
#include <vector>

#include "loom/focus/focus_handle.h"

namespace loom::focus {

struct TabStopItem {
  std::vector<std::int64_t> path;
  std::size_t log_position { 0 };
  bool tab_stop { false };
  // The log position of the innermost trap around the handle.
  std::optional<std::size_t> trap;
  friend bool operator==(const TabStopItem&, const TabStopItem&) = default;
};

// Path element by element (a prefix first), then log position.
struct TabOrder {
  bool operator()(const TabStopItem& a, const TabStopItem& b) const;
};

class TabStops {
 public:
  void clear();
  void insert(const FocusHandle& handle);
  void begin_group(std::int64_t tab_index);
  void end_group();
  void begin_trap();
  void end_trap();

  // The handle to focus next (forward) or previous (backward) from `focused`.
  std::optional<FocusHandle> next(std::optional<FocusId> focused) const;
  std::optional<FocusHandle> previous(std::optional<FocusId> focused) const;
  std::size_t size() const;
  // The operation log: reused paint ranges replay a part of it.
  std::size_t log_len() const { return m_log.size(); }
  void replay(const TabStops& from, std::size_t start, std::size_t end);

 private:
  struct GroupStart {
    std::int64_t tab_index;
  };
  struct GroupEnd {};
  struct TrapStart {};
  struct TrapEnd {};
  using Entry = std::variant<FocusHandle, GroupStart, GroupEnd, TrapStart, TrapEnd>;
  std::optional<FocusHandle> handle_at(const TabStopItem& item) const;
  // The trap Tab and Shift-Tab stay in from `focused`: its own, else the
  // last one painted; none without traps.
  std::optional<std::size_t> trap_scope(const TabStopItem* focused) const;
  const TabStopItem* item_of(std::optional<FocusId> focused) const;
  // Orders the log's entries not yet ordered.
  void order() const;

  std::vector<Entry> m_log;
  // The order of the log's first `m_ordered` entries, and the groups open
  // after them.
  mutable std::size_t m_ordered { 0 };
  mutable std::unordered_map<FocusId, TabStopItem> m_ids;
  mutable std::set<TabStopItem, TabOrder> m_order;
  mutable std::vector<std::int64_t> m_groups;
  mutable std::vector<std::size_t> m_traps;
  mutable std::optional<std::size_t> m_last_trap;
};

}  // namespace loom::focus
