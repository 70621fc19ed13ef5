/*
 * Turns a flat log of handles, group marks and trap marks into a sorted set, then walks that set
 * for the next or previous stop. Painting only appends; order() takes in the new tail when size(),
 * next() or previous() is called, and keeps the open groups and traps between calls. Those const
 * calls therefore change members without a lock and must not overlap on one object.
 */
#include "loom/focus/tab_stop.h"

#include <algorithm>
#include <iterator>

namespace loom::focus {

// Paths {1}, {1, 0} and {2} sort in that order, so an element with index 1 comes before the
// members of a group with index 1. The trap is not compared.
bool TabOrder::operator()(const TabStopItem& a, const TabStopItem& b) const {
  if (std::lexicographical_compare(a.path.begin(), a.path.end(), b.path.begin(), b.path.end())) return true;
  if (std::lexicographical_compare(b.path.begin(), b.path.end(), a.path.begin(), a.path.end())) return false;
  if (a.log_position != b.log_position) return a.log_position < b.log_position;
  return a.tab_stop < b.tab_stop;
}

void TabStops::clear() {
  m_log.clear();
  m_ordered = 0;
  m_ids.clear();
  m_order.clear();
  m_groups.clear();
  m_traps.clear();
  m_last_trap.reset();
}

// The logged copy holds a count on the slot while it stays in the log, and keeps the tab settings
// read at this call.
void TabStops::insert(const FocusHandle& handle) { m_log.emplace_back(handle); }

void TabStops::begin_group(std::int64_t tab_index) { m_log.emplace_back(GroupStart {tab_index}); }

void TabStops::end_group() { m_log.emplace_back(GroupEnd {}); }

void TabStops::begin_trap() { m_log.emplace_back(TrapStart {}); }

void TabStops::end_trap() { m_log.emplace_back(TrapEnd {}); }

void TabStops::order() const {
  for (; m_ordered < m_log.size(); ++m_ordered) {
    const Entry& entry = m_log[m_ordered];
    if (const auto* start = std::get_if<GroupStart>(&entry)) {
      m_groups.push_back(start->tab_index);
    } else if (std::holds_alternative<GroupEnd>(entry)) {
      // An end with no open group is ignored.
      if (!m_groups.empty()) m_groups.pop_back();
    } else if (std::holds_alternative<TrapStart>(entry)) {
      m_traps.push_back(m_ordered);
      // Stays set after the trap ends, so that trap_scope() can send focus from outside into it.
      m_last_trap = m_ordered;
    } else if (std::holds_alternative<TrapEnd>(entry)) {
      if (!m_traps.empty()) m_traps.pop_back();
    } else {
      const auto& handle = std::get<FocusHandle>(entry);
      TabStopItem item;
      item.log_position = m_ordered;
      // With groups 2 and 5 open, a handle of tab index 0 gets the path {2, 5, 0}.
      item.path = m_groups;
      item.path.push_back(handle.tab_index());
      item.tab_stop = handle.tab_stop();
      if (!m_traps.empty()) item.trap = m_traps.back();
      // A handle logged twice has two items in m_order, but m_ids keeps the later one, and walks
      // start there. This copy must come before the move below.
      m_ids.insert_or_assign(handle.id(), item);
      m_order.insert(std::move(item));
    }
  }
}

std::size_t TabStops::size() const {
  order();
  return m_order.size();
}

std::optional<FocusHandle> TabStops::handle_at(const TabStopItem& item) const {
  if (item.log_position >= m_log.size()) return std::nullopt;
  if (const auto* handle = std::get_if<FocusHandle>(&m_log[item.log_position])) return *handle;
  return std::nullopt;
}

const TabStopItem* TabStops::item_of(std::optional<FocusId> focused) const {
  if (!focused) return nullptr;
  auto found = m_ids.find(*focused);
  if (found == m_ids.end()) return nullptr;
  auto it = m_order.find(found->second);
  return it == m_order.end() ? nullptr : &*it;
}

std::optional<std::size_t> TabStops::trap_scope(const TabStopItem* focused) const {
  if (focused && focused->trap) return focused->trap;
  return m_last_trap;
}

std::optional<FocusHandle> TabStops::next(std::optional<FocusId> focused) const {
  order();
  const TabStopItem* from = item_of(focused);
  const auto scope = trap_scope(from);
  auto stops_here = [&](const TabStopItem& item) { return item.tab_stop && item.trap == scope; };
  // A focused item outside the scope has no place among its stops, so the walk then begins at the
  // scope's first stop.
  if (from && from->trap == scope) {
    for (auto it = std::next(m_order.find(*from)); it != m_order.end(); ++it)
      if (stops_here(*it)) return handle_at(*it);
  }
  // The wrap-around: with stops A, B and C, focus on C gives A, and a sole stop gives itself.
  for (const auto& item : m_order)
    if (stops_here(item)) return handle_at(item);
  return std::nullopt;
}

std::optional<FocusHandle> TabStops::previous(std::optional<FocusId> focused) const {
  order();
  const TabStopItem* from = item_of(focused);
  const auto scope = trap_scope(from);
  auto stops_here = [&](const TabStopItem& item) { return item.tab_stop && item.trap == scope; };
  if (from && from->trap == scope) {
    for (auto it = m_order.find(*from); it != m_order.begin();) {
      // Stepping back before the test leaves out the focused item itself.
      --it;
      if (stops_here(*it)) return handle_at(*it);
    }
  }
  for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
    if (stops_here(*it)) return handle_at(*it);
  return std::nullopt;
}

// Goes through the logging methods, so a replayed trap is known by its position in this log. The
// range should pair its starts and ends, as a lone end would close a group or trap opened here.
void TabStops::replay(const TabStops& from, std::size_t start, std::size_t end) {
  for (std::size_t i = start; i < end && i < from.m_log.size(); ++i) {
    std::visit(
        [&](const auto& entry) {
          using T = std::decay_t<decltype(entry)>;
          if constexpr (std::is_same_v<T, FocusHandle>) {
            insert(entry);
          } else if constexpr (std::is_same_v<T, GroupStart>) {
            begin_group(entry.tab_index);
          } else if constexpr (std::is_same_v<T, GroupEnd>) {
            end_group();
          } else if constexpr (std::is_same_v<T, TrapStart>) {
            begin_trap();
          } else {
            end_trap();
          }
        },
        from.m_log[i]);
  }
}

}  // namespace loom::focus
