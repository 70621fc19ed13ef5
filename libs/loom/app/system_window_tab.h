#pragma once
// SystemWindowTabController: the application's record of native window tab
// groups (the tab bars a platform puts windows in), an application global
// made empty with the application. A window that opens hands it its
// platform window's tab group and learns from it whether a tab bar shows;
// the platform window's five tab commands act on it. No platform here
// groups windows into tabs, so it keeps no groups.
//
//   auto& tabs = app.global_mut<system_window_tab::SystemWindowTabController>();
//   tabs.add_tab(window_id, platform_tabs);
//   system_window_tab::select_next_tab(app, window_id);  // activates the next tab's window

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "loom/platform/platform_window.h"
#include "loom/window/window_id.h"

namespace loom::app {
class App;
}

namespace loom::app::system_window_tab {

using platform::SystemWindowTab;
using window::WindowId;

class SystemWindowTabController {
 public:
  using Groups = std::map<std::uint64_t, std::vector<SystemWindowTab>>;

  // By group id, each group's tabs in tab order.
  const Groups& groups() const { return m_groups; }
  // Unset until the first window opens.
  std::optional<bool> tab_bar_visible() const { return m_tab_bar_visible; }
  void set_tab_bar_visible(bool visible) { m_tab_bar_visible = visible; }

  // A new window's tab, from the platform's list of its group: joins the
  // first group that holds the list's other tabs, else the whole list
  // becomes a group under the next number. Nothing when the list lacks it.
  void add_tab(WindowId id, const std::vector<SystemWindowTab>& tabs);
  // Takes the window's tab out of every group (and the groups left empty);
  // the last tab taken.
  std::optional<SystemWindowTab> remove_tab(WindowId id);
  // The window's tab alone in a new group, numbered after the largest.
  void move_tab_to_new_window(WindowId id);
  // Every tab in one group, 0: the window's group first, then the tabs of
  // the others it lacks.
  void merge_all_windows(WindowId id);
  // The tab after (or before) the window's in its group, the first after
  // the last; none for a window no group holds.
  std::optional<SystemWindowTab> next_tab(WindowId id) const;
  std::optional<SystemWindowTab> previous_tab(WindowId id) const;
  // Every tab of the window is marked active at `now`.
  void record_activation(WindowId id, std::chrono::steady_clock::time_point now);

 private:
  std::optional<SystemWindowTab> neighbour(WindowId id, bool next) const;

  Groups m_groups;
  std::optional<bool> m_tab_bar_visible;
};

// The next (previous) tab's window is activated, after the current update.
void select_next_tab(App& app, WindowId id);
void select_previous_tab(App& app, WindowId id);

}  // namespace loom::app::system_window_tab
