/*
 * Checks how a dock menu and lists of recent folders become jump list entries, each holding a
 * program, its arguments, a title and a description. The first test calls the two conversion
 * functions directly; the second sends the same menu through a real platform object and reads back
 * what it kept.
 */
#include <gtest/gtest.h>

#include "loom/action/action.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/services.h"

namespace loom_linux::platform {
namespace {

LOOM_ACTION(NewWindow, "workspace::NewWindow");

std::vector<loom::menu::Menu> dock_menu() {
  loom::menu::Menu menu(xstd::SharedString("Dock"));
  menu.items.push_back(loom::menu::MenuItem::action(xstd::SharedString("New Window"), std::make_unique<NewWindow>()));
  // The separator takes no index, so Settings after it becomes --dock-action 1, not 2.
  menu.items.push_back(loom::menu::MenuItem::separator());  // logged and skipped
  menu.items.push_back(loom::menu::MenuItem::action(xstd::SharedString("Settings"), std::make_unique<NewWindow>()));
  std::vector<loom::menu::Menu> menus;
  menus.push_back(std::move(menu));
  return menus;
}

TEST(JumpList, TasksThenRecentFoldersAsTheyWouldStartTheProgram) {
  const auto items = dock_menu_items(dock_menu());
  // Each inner list makes one entry: its paths are quoted in the arguments, their last components
  // joined for the title, and the full paths put on separate lines. "/" has no last component and
  // is shown whole.
  const auto entries = jump_list_entries("/opt/q/quorvel", items, {{"/home/u/a b", "/srv/c"}, {"/"}});
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0], (JumpListEntry {"/opt/q/quorvel", "--dock-action 0", "New Window", "Opens a new window"}));
  EXPECT_EQ(entries[1], (JumpListEntry {"/opt/q/quorvel", "--dock-action 1", "Settings", "Settings"}));
  EXPECT_EQ(entries[2], (JumpListEntry {"/opt/q/quorvel", "\"/home/u/a b\" \"/srv/c\"", "a b, c", "/home/u/a b\n/srv/c"}));
  EXPECT_EQ(entries[3], (JumpListEntry {"/opt/q/quorvel", "\"/\"", "/", "/"}));
}

TEST(JumpList, ThePlatformKeepsTheListAndNothingIsRemoved) {
  SdlPlatformOptions options;
  options.frame_interval = std::chrono::milliseconds(0);
  options.use_portal = false;
  options.pool_threads = 2;
  options.keyboard_layout = "us";
  auto platform = *SdlPlatform::create(options);
  auto removed = platform->update_jump_list(dock_menu(), {{"/srv/x"}});
  ASSERT_TRUE(removed.is_finished());
  EXPECT_TRUE(removed.take_output().empty());
  const auto kept = platform->jump_list();
  // Two dock tasks and one folder entry make three, so the folder is at index 2.
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[2].arguments, "\"/srv/x\"");
  EXPECT_EQ(platform->dock_items().size(), 2u);
}

}  // namespace
}  // namespace loom_linux::platform
