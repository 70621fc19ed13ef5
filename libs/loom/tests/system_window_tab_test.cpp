// The application's record of native window tabs: the controller's
// operations on their own, then as the framework drives them from a
// platform whose windows sit in native tab groups (the test platform's
// playing of one): an opening window's group, the five tab commands, the
// close and the activation of a window; and, on a platform without tabs,
// no group and no tab bar.

#include "loom/app/system_window_tab.h"

#include <gtest/gtest.h>

#include "loom-testing/test_app_context.h"

namespace loom::tests {
namespace {

using app::system_window_tab::SystemWindowTabController;
using loom_testing::TestTabCommand;
using platform::SystemWindowTab;
using window::WindowId;

SystemWindowTab make_tab(std::uint32_t index) {
  SystemWindowTab t;
  t.id = WindowId {index, 1};
  t.handle = window::AnyWindowHandle {t.id, {}};
  t.title = xstd::SharedString(std::to_string(index));
  return t;
}

std::vector<std::uint32_t> tab_indexes(const std::vector<SystemWindowTab>& tabs) {
  std::vector<std::uint32_t> out;
  for (const auto& t : tabs) out.push_back(t.id.index);
  return out;
}

// Group id, then the window indexes of its tabs.
std::map<std::uint64_t, std::vector<std::uint32_t>> group_shape(const SystemWindowTabController& c) {
  std::map<std::uint64_t, std::vector<std::uint32_t>> out;
  for (const auto& [group, tabs] : c.groups()) out[group] = tab_indexes(tabs);
  return out;
}

using GroupShape = std::map<std::uint64_t, std::vector<std::uint32_t>>;

TEST(SystemWindowTabController, ATabJoinsTheGroupHoldingItsListsOtherTabsElseTheListIsAGroup) {
  SystemWindowTabController c;
  c.add_tab(make_tab(1).id, {make_tab(2)});
  EXPECT_TRUE(c.groups().empty()) << "a list without the window's own tab changes nothing";
  c.add_tab(make_tab(1).id, {make_tab(1)});
  c.add_tab(make_tab(2).id, {make_tab(2), make_tab(1)});
  EXPECT_EQ(group_shape(c), (GroupShape {{0, {1, 2}}}));
  // Others that no group holds as they are: the whole list, numbered after
  // the groups there are.
  c.add_tab(make_tab(3).id, {make_tab(4), make_tab(3)});
  EXPECT_EQ(group_shape(c), (GroupShape {{0, {1, 2}}, {1, {4, 3}}}));
}

TEST(SystemWindowTabController, RemovingMovingAndMergingTabs) {
  SystemWindowTabController c;
  c.add_tab(make_tab(1).id, {make_tab(1), make_tab(2)});
  c.move_tab_to_new_window(make_tab(2).id);
  EXPECT_EQ(group_shape(c), (GroupShape {{0, {1}}, {1, {2}}}));
  c.move_tab_to_new_window(make_tab(1).id);
  EXPECT_EQ(group_shape(c), (GroupShape {{1, {2}}, {2, {1}}})) << "after the largest group id";
  c.merge_all_windows(make_tab(1).id);
  EXPECT_EQ(group_shape(c), (GroupShape {{0, {1, 2}}})) << "the window's group first";
  c.merge_all_windows(make_tab(9).id);
  EXPECT_EQ(group_shape(c), (GroupShape {{0, {1, 2}}})) << "a window no group holds changes nothing";
  ASSERT_TRUE(c.remove_tab(make_tab(1).id));
  EXPECT_EQ(c.remove_tab(make_tab(2).id)->id, make_tab(2).id);
  EXPECT_TRUE(c.groups().empty()) << "empty groups go";
  EXPECT_FALSE(c.remove_tab(make_tab(2).id));
  c.move_tab_to_new_window(make_tab(2).id);
  EXPECT_TRUE(c.groups().empty());
  c.add_tab(make_tab(2).id, {make_tab(2)});
  c.move_tab_to_new_window(make_tab(2).id);
  EXPECT_EQ(group_shape(c), (GroupShape {{0, {2}}})) << "without groups the new one is 0";
}

TEST(SystemWindowTabController, NextAndPreviousTabsGoRoundTheirGroup) {
  SystemWindowTabController c;
  c.add_tab(make_tab(1).id, {make_tab(1), make_tab(2), make_tab(3)});
  EXPECT_EQ(c.next_tab(make_tab(1).id)->id, make_tab(2).id);
  EXPECT_EQ(c.next_tab(make_tab(3).id)->id, make_tab(1).id);
  EXPECT_EQ(c.previous_tab(make_tab(1).id)->id, make_tab(3).id);
  EXPECT_FALSE(c.next_tab(make_tab(7).id));
  const auto now = std::chrono::steady_clock::now();
  c.record_activation(make_tab(2).id, now);
  EXPECT_EQ(c.groups().at(0)[1].last_active, now);
  EXPECT_NE(c.groups().at(0)[0].last_active, now);
}

struct TabbedApp {
  loom_testing::TestAppContext cx;

  window::AnyWindowHandle open() {
    window::WindowBuilder builder;
    builder.build_root_view = [](window::Window&, app::App&) -> window::Window::Renderer { return {}; };
    return cx.update([&](app::App& app) { return app.open_window(std::move(builder)).value(); });
  }
  loom_testing::TestPlatformWindow& platform_window(window::AnyWindowHandle h) { return *cx.platform().window(h); }
  GroupShape groups() {
    return cx.update([](app::App& app) { return group_shape(app.global<SystemWindowTabController>()); });
  }
  std::optional<bool> tab_bar() {
    return cx.update([](app::App& app) { return app.global<SystemWindowTabController>().tab_bar_visible(); });
  }
};

TEST(SystemWindowTabs, OnAPlatformWithoutTabsTheControllerKeepsNoGroupAndNoTabBar) {
  TabbedApp t;
  EXPECT_EQ(t.tab_bar(), std::nullopt) << "made empty with the application";
  const auto a = t.open();
  EXPECT_EQ(t.tab_bar(), false) << "the first window's answer";
  EXPECT_TRUE(t.groups().empty());
  EXPECT_FALSE(t.platform_window(a).simulate_tab_command(TestTabCommand::SelectNextTab)) << "no command kept";
}

TEST(SystemWindowTabs, WindowsJoinTheirNativeGroupsAndTheTabCommandsActOnThem) {
  TabbedApp t;
  // Every window opens as a tab of one native group with those before it.
  std::vector<SystemWindowTab> native;
  loom_testing::TestWindowTabs tabs;
  tabs.tab_bar_visible = true;
  tabs.tabbed = [&](window::AnyWindowHandle self) {
    SystemWindowTab mine;
    mine.id = self.id;
    mine.handle = self;
    native.push_back(mine);
    return std::optional<std::vector<SystemWindowTab>>(native);
  };
  t.cx.platform().set_window_tabs(tabs);
  const auto a = t.open();
  const auto b = t.open();
  const auto c = t.open();
  const auto ia = a.id.index, ib = b.id.index, ic = c.id.index;
  EXPECT_EQ(t.groups(), (GroupShape {{0, {ia, ib, ic}}}));
  EXPECT_EQ(t.tab_bar(), true);

  // The next tab after the last is the first: its window is activated once
  // the command's update is over.
  t.platform_window(a).simulate_active(false);
  ASSERT_TRUE(t.platform_window(c).simulate_tab_command(TestTabCommand::SelectNextTab));
  EXPECT_TRUE(t.platform_window(a).is_active());
  t.platform_window(c).simulate_active(false);
  ASSERT_TRUE(t.platform_window(a).simulate_tab_command(TestTabCommand::SelectPreviousTab));
  EXPECT_TRUE(t.platform_window(c).is_active());

  ASSERT_TRUE(t.platform_window(b).simulate_tab_command(TestTabCommand::MoveTabToNewWindow));
  EXPECT_EQ(t.groups(), (GroupShape {{0, {ia, ic}}, {1, {ib}}}));
  ASSERT_TRUE(t.platform_window(b).simulate_tab_command(TestTabCommand::MergeAllWindows));
  EXPECT_EQ(t.groups(), (GroupShape {{0, {ib, ia, ic}}}));

  t.platform_window(a).set_tab_bar_visible(false);
  ASSERT_TRUE(t.platform_window(a).simulate_tab_command(TestTabCommand::ToggleTabBar));
  EXPECT_EQ(t.tab_bar(), false);

  // An activation marks the window's tab; a closed window's tab goes.
  t.platform_window(c).simulate_active(true);
  const auto last_active = t.cx.update([&](app::App& app) {
    for (const auto& tab : app.global<SystemWindowTabController>().groups().at(0))
      if (tab.id == c.id) return tab.last_active;
    return std::chrono::steady_clock::time_point {};
  });
  EXPECT_NE(last_active, std::chrono::steady_clock::time_point {});
  t.platform_window(b).simulate_close();
  EXPECT_EQ(t.groups(), (GroupShape {{0, {ia, ic}}}));
}

}  // namespace
}  // namespace loom::tests
