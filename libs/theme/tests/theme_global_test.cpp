/*
 * Checks that a Theme kept as an application global can be set, read, changed in place and read
 * again across separate updates, and that reading it when none was set stops the program.
 */
#include <gtest/gtest.h>

#include "loom/app/app.h"
#include "loom-testing/test_app_context.h"
#include "theme/theme.h"

namespace {

using loom::app::App;

TEST(ThemeGlobal, StoredAndReadThroughTheApplication) {
  loom_testing::TestAppContext cx;
  cx.update([](App& app) { app.set_global(theme::Theme::create(1, std::nullopt, std::string("Solarized Dark"))); });
  cx.update([](App& app) {
    const theme::Theme& t = app.global<theme::Theme>();
    EXPECT_TRUE(t.is_shadow_ui());
    EXPECT_EQ(t.dark_polychromy.name.view(), "Solarized Dark");
  });
  // The mode change as the settings' theme-mode state makes it.
  cx.update([](App& app) { app.update_global<theme::Theme>([](theme::Theme& t, App&) { t.change_mode(true); }); });
  cx.update([](App& app) {
    const theme::Theme& t = app.global<theme::Theme>();
    // polychromy follows the mode, so the dark scheme is read back after the change.
    EXPECT_EQ(t.polychromy().name.view(), "Solarized Dark");
    EXPECT_EQ(t.scales.dark, 1);
  });
}

TEST(ThemeGlobalDeathTest, MissingStops) {
  // The context is made inside the statement because that runs in the child process which is
  // expected to die.
  EXPECT_DEATH(
      {
        loom_testing::TestAppContext cx;
        cx.update([](App& app) { (void)app.global<theme::Theme>(); });
      },
      "no global of type theme::Theme exists");
}

}  // namespace
