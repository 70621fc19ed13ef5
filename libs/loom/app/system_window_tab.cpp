/*
 * Keeps the tab groups in an ordered map and finds tabs by scanning it for a window id. Adding
 * recognises a group by the ids it holds, while removing also drops groups left empty, so a stored
 * group has at least one tab. Moving builds on removing, and both neighbour queries share one
 * circular lookup that returns a copy. The free functions hand that copy to a deferred activation,
 * which reaches the window through its handle.
 */
#include "loom/app/system_window_tab.h"

#include <algorithm>
#include <utility>

#include "loom/app/app.h"
#include "xlog/xlog.h"

namespace loom::app::system_window_tab {

namespace {

// Sorting makes the comparison in add_tab ignore tab order: ids 3, 1 and 1, 3 count as the same
// group.
std::vector<WindowId> sorted_ids(const std::vector<SystemWindowTab>& tabs) {
  std::vector<WindowId> ids;
  ids.reserve(tabs.size());
  for (const auto& tab : tabs) ids.push_back(tab.id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

void activate_after_update(App& app, std::optional<SystemWindowTab> target) {
  if (!target) return;
  // Only the handle is captured, so later changes to the groups do not matter; a window closed by
  // then ends in the logged error.
  app.defer([handle = target->handle](App& app) {
    auto done = app.update_window(handle, [](window::Window& window, App&) {
      if (auto* platform = window.platform_window()) platform->activate();
    });
    if (done.is_error()) XLOG_ERROR("loom::app::system_window_tab", "{}", done.error().display());
  });
}

}  // namespace

void SystemWindowTabController::add_tab(WindowId id, const std::vector<SystemWindowTab>& tabs) {
  auto own = std::find_if(tabs.begin(), tabs.end(), [&](const SystemWindowTab& t) { return t.id == id; });
  if (own == tabs.end()) return;
  std::vector<SystemWindowTab> others;
  for (const auto& tab : tabs) {
    if (tab.id != id) others.push_back(tab);
  }
  // The new tab is left out because the recorded group does not have it yet: for window 3 in the
  // list 1, 2, 3, a group holding 2, 1 matches and becomes 2, 1, 3. A lone tab leaves nothing to
  // match and starts a group.
  const std::vector<WindowId> wanted = sorted_ids(others);
  for (auto& [group, group_tabs] : m_groups) {
    if (sorted_ids(group_tabs) == wanted) {
      group_tabs.push_back(*own);
      return;
    }
  }
  m_groups[m_groups.size()] = tabs;
}

std::optional<SystemWindowTab> SystemWindowTabController::remove_tab(WindowId id) {
  std::optional<SystemWindowTab> removed;
  for (auto& [group, tabs] : m_groups) {
    auto found = std::find_if(tabs.begin(), tabs.end(), [&](const SystemWindowTab& t) { return t.id == id; });
    if (found == tabs.end()) continue;
    removed = *found;
    tabs.erase(found);
  }
  // Done after the loop, since erasing an entry inside it would invalidate the iterator in use.
  std::erase_if(m_groups, [](const auto& entry) { return entry.second.empty(); });
  return removed;
}

void SystemWindowTabController::move_tab_to_new_window(WindowId id) {
  auto tab = remove_tab(id);
  if (!tab) return;
  // Numbered after the removal: if the tab was alone in group 1 beside group 0, it gets number 1
  // again.
  const std::uint64_t group = m_groups.empty() ? 0 : m_groups.rbegin()->first + 1;
  m_groups[group] = {*tab};
}

void SystemWindowTabController::merge_all_windows(WindowId id) {
  const std::vector<SystemWindowTab>* own = nullptr;
  for (const auto& [group, tabs] : m_groups) {
    if (std::any_of(tabs.begin(), tabs.end(), [&](const SystemWindowTab& t) { return t.id == id; })) {
      own = &tabs;
      break;
    }
  }
  if (!own) return;
  // Copied because `own` points into the map that is taken apart below.
  const std::vector<SystemWindowTab> first = *own;
  std::vector<SystemWindowTab> merged = first;
  for (const auto& [group, tabs] : std::exchange(m_groups, {})) {
    for (const auto& tab : tabs) {
      // This also skips the window's own group when the loop reaches it. With groups {1} and {2,
      // 3}, merging from window 3 gives 2, 3, 1.
      if (std::find(first.begin(), first.end(), tab) == first.end()) merged.push_back(tab);
    }
  }
  m_groups[0] = std::move(merged);
}

std::optional<SystemWindowTab> SystemWindowTabController::neighbour(WindowId id, bool next) const {
  for (const auto& [group, tabs] : m_groups) {
    auto found = std::find_if(tabs.begin(), tabs.end(), [&](const SystemWindowTab& t) { return t.id == id; });
    if (found == tabs.end()) continue;
    const std::size_t at = static_cast<std::size_t>(found - tabs.begin());
    // Adding the size before subtracting keeps the unsigned index from wrapping: among three tabs,
    // the one before index 0 is (0 + 3 - 1) % 3 = 2. A lone tab is its own neighbour.
    return tabs[next ? (at + 1) % tabs.size() : (at + tabs.size() - 1) % tabs.size()];
  }
  return std::nullopt;
}

std::optional<SystemWindowTab> SystemWindowTabController::next_tab(WindowId id) const { return neighbour(id, true); }
std::optional<SystemWindowTab> SystemWindowTabController::previous_tab(WindowId id) const {
  return neighbour(id, false);
}

void SystemWindowTabController::record_activation(WindowId id, std::chrono::steady_clock::time_point now) {
  for (auto& [group, tabs] : m_groups) {
    for (auto& tab : tabs) {
      if (tab.id == id) tab.last_active = now;
    }
  }
}

void select_next_tab(App& app, WindowId id) {
  // The neighbour is looked up now; only its activation waits.
  activate_after_update(app, app.global_mut<SystemWindowTabController>().next_tab(id));
}

void select_previous_tab(App& app, WindowId id) {
  activate_after_update(app, app.global_mut<SystemWindowTabController>().previous_tab(id));
}

}  // namespace loom::app::system_window_tab
