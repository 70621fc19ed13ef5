/*
 * Pins down what the test platform answers for operations it does not carry out. Some give a fixed
 * value or an error, some return without a visible effect, and some end the process. A maintainer
 * who gives one of them real behaviour has to change the matching expectation here.
 */
#include <gtest/gtest.h>

#include <memory>

#include "loom-testing/test_platform.h"

namespace loom::tests {
namespace {

using loom_testing::TestPlatform;

// The unsupported helper comes back as an error value the caller can handle. The last two calls
// have no result to check: it is enough that they return.
TEST(UnsupportedOperations, PlatformAnswersWithItsFixedValues) {
  auto platform = std::make_shared<TestPlatform>();
  auto helper = platform->not_yet_implemented("quorvel-helper");
  ASSERT_FALSE(helper.ok());
  EXPECT_EQ(helper.error().display_chain(), "not yet implemented");
  platform->hide();
  platform->drop_args_noop({"--one", "--two"});
}

// EXPECT_DEATH runs its statement in a child process, so the platform here survives the first call
// and can be used for the second.
TEST(UnsupportedOperationsDeathTest, HidingOtherApplicationsStops) {
  auto platform = std::make_shared<TestPlatform>();
  EXPECT_DEATH(platform->hide_other_apps(), "not implemented");
  EXPECT_DEATH(platform->unhide_other_apps(), "not implemented");
}

TEST(UnsupportedOperations, WindowHasNoTabsAndASystemFrame) {
  auto platform = std::make_shared<TestPlatform>();
  auto opened = platform->open_window({}, platform::WindowParams {});
  ASSERT_TRUE(opened.ok()) << opened.error().display_chain();
  platform::PlatformWindow& window = **opened;
  EXPECT_EQ(window.tabbed_windows(), std::nullopt);
  EXPECT_FALSE(window.tab_bar_visible());
  // Each tab callback is dropped as it is handed over and never runs.
  auto calls = std::make_shared<int>(0);
  using Register = void (platform::PlatformWindow::*)(xstd::UniqueFunction<void()>);
  // The five registrations share one signature, so a table of member pointers puts them all
  // through the same check.
  const Register registrations[] = {
      &platform::PlatformWindow::on_move_tab_to_new_window, &platform::PlatformWindow::on_merge_all_windows,
      &platform::PlatformWindow::on_select_next_tab, &platform::PlatformWindow::on_select_previous_tab,
      &platform::PlatformWindow::on_toggle_tab_bar};
  for (Register registration : registrations) {
    (window.*registration)([calls] { ++*calls; });
    // The lambda holds a second reference to calls. A count of 1 right after registration shows
    // that the window has destroyed the callback; a stored one would leave it at 2.
    EXPECT_EQ(calls.use_count(), 1);
  }
  EXPECT_EQ(*calls, 0);
  EXPECT_EQ(window.frame_decorations(),
            (platform::FrameDecorations {platform::WindowDecorations::Server, platform::Tiling {}}));
}

}  // namespace
}  // namespace loom::tests
