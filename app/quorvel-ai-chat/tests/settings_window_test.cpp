// The settings window opened from the real chat window: one at a time and
// brought forward, centred at 900 x 750 (at the origin without a display),
// a fresh window on "General" after a close, the tabs in order by mouse and
// keyboard with the version at the foot, and the prompt library read again
// at every opening.

#include <gtest/gtest.h>

#include "settings_fixture.h"
#include "xlog/xlog.h"

namespace {

using namespace test_fixtures;
using Tab = settings::SettingsContentTab::Value;

// The fixture already has the settings window open once it is built, so `s.open()` further down is
// the second request.
TEST(SettingsWindow, OpensOnceCentredAndASecondOpenBringsItForward) {
  SettingsUi s;
  auto& platform = s.chat.launch->cx.platform();
  // Counted after the first opening, so an unchanged number later means that the second request
  // created nothing.
  const std::size_t opened = platform.opened_windows();
  auto& w = s.ui().window();
  ASSERT_TRUE(w.params().titlebar && w.params().titlebar->title);
  EXPECT_EQ(*w.params().titlebar->title, "Settings");
  EXPECT_FALSE(w.params().titlebar->custom_title_bar);
  EXPECT_TRUE(w.params().is_resizable);
  EXPECT_TRUE(w.params().is_minimizable);
  EXPECT_EQ(w.params().kind, loom::platform::WindowKind::Normal);
  const auto bounds = w.bounds().bounds;
  EXPECT_EQ(bounds.size.width.value, 900);
  EXPECT_EQ(bounds.size.height.value, 750);
  // On a 1920 x 1080 display the origin comes to (510, 165).
  EXPECT_EQ(bounds.origin.x.value, (1920 - 900) / 2);
  EXPECT_EQ(bounds.origin.y.value, (1080 - 750) / 2);
  EXPECT_EQ(s.tab(), Tab::General);

  // The window has to lose its active state first. Otherwise the last check would hold even if the
  // second request did nothing.
  w.simulate_active(false);
  ASSERT_FALSE(w.is_active());
  const auto first = *s.handle();
  s.open();
  EXPECT_EQ(platform.opened_windows(), opened) << "no second window";
  EXPECT_EQ(*s.handle(), first);
  EXPECT_TRUE(s.ui().window().is_active()) << "the open window came to the front";
}

TEST(SettingsWindow, AClosedWindowOpensAnewOnGeneralAndAStaleHandleIsLogged) {
  SettingsUi s;
  // Leaving General before closing is what gives the later check on the tab its meaning.
  ASSERT_TRUE(s.ui().click("SettingsTab-Prompts"));
  EXPECT_EQ(s.tab(), Tab::Prompts);
  // Copied now because closing clears the handle in the state, and the copy serves as the stale
  // handle below.
  const auto first = *s.handle();
  s.ui().window().simulate_close();
  // Lets the pending work caused by the close finish before the state is examined.
  s.chat.launch->cx.run_until_parked();
  EXPECT_FALSE(s.handle()) << "the closed window cleared the state's handle";

  s.open();
  ASSERT_TRUE(s.handle());
  EXPECT_NE(s.handle()->id, first.id);
  EXPECT_EQ(s.tab(), Tab::General) << "the tab is not remembered";
  EXPECT_EQ(s.ui().window().bounds().bounds.size.width.value, 900);

  // A handle whose window is gone opens nothing and says so.
  auto& platform = s.chat.launch->cx.platform();
  s.ui().window().simulate_close();
  s.chat.launch->cx.run_until_parked();
  // A normal close clears the handle, so the stale one is put back by hand. It still names the
  // first window, which is long closed.
  s.with_app([&](App& app) {
    s.chat.launch->started.app_state.update(app, [&](AppState& state, auto&) { state.settings_window = first; });
  });
  const std::size_t opened = platform.opened_windows();
  // Capturing starts just before the click, after the closes above have been worked through.
  xlog::ScopedCapture capture;
  EXPECT_TRUE(s.chat.click("settings_button_test_id"));
  s.chat.launch->cx.run_until_parked();
  EXPECT_EQ(platform.opened_windows(), opened);
  bool logged = false;
  // Records hold the level in scaled form, so the expected level goes through `scale_level` before
  // the comparison.
  for (const auto& r : capture.records()) {
    if (r.message == "window is released" && r.level == xlog::scale_level(xlog::Level::Error)) logged = true;
  }
  EXPECT_TRUE(logged);
}

// Uses `ChatUi` because the displays must be removed before the settings window opens, and
// `SettingsUi` comes with it already open. Only the origin changes without a display; the size
// stays 900 x 750.
TEST(SettingsWindow, WithoutAPrimaryDisplayItOpensAtTheOrigin) {
  ChatUi chat;
  chat.launch->cx.platform().set_displays({});
  EXPECT_TRUE(chat.click("settings_button_test_id"));
  chat.launch->cx.run_until_parked();
  auto handle = chat.with_app([&](App& app) { return chat.launch->started.app_state.read(app).settings_window; });
  ASSERT_TRUE(handle);
  const auto bounds = chat.launch->cx.platform().window(*handle)->bounds().bounds;
  EXPECT_EQ(bounds.origin.x.value, 0);
  EXPECT_EQ(bounds.origin.y.value, 0);
  EXPECT_EQ(bounds.size.width.value, 900);
  EXPECT_EQ(bounds.size.height.value, 750);
}

TEST(SettingsWindow, TheSidebarListsTheTabsInOrderWithTheVersionAtItsFoot) {
  SettingsUi s;
  const char* const labels[] = {"General", "AI Providers", "Prompts"};
  // Starts below zero so that a first tab placed at y = 0 would still pass the strict comparison.
  float last_y = -1;
  for (const char* label : labels) {
    auto b = s.ui().named(std::string("SettingsTab-") + label);
    ASSERT_TRUE(b) << label;
    EXPECT_GT(b->origin.y.value, last_y) << label;
    last_y = b->origin.y.value;
  }
  auto version = s.ui().named("SettingsVersion");
  ASSERT_TRUE(version);
  EXPECT_GT(version->origin.y.value, 700) << "at the foot of the 750 px window";
  const auto view = s.view();
  // The version is a literal, so this line has to change whenever the version shown in the sidebar
  // does.
  EXPECT_EQ(s.with_app([&](App& app) { return view.read(app).sidebar.read(app).version; }), "0.15.0");
  auto sidebar = s.ui().named("SettingsSidebar");
  ASSERT_TRUE(sidebar);
  EXPECT_EQ(sidebar->size.width.value, 250);

  // The mouse, the current tab again, then the keyboard: tab stops in the
  // sidebar's order, enter on the focused one.
  struct Step {
    const char* click;
    Tab expected;
  };
  // The repeated AI Providers step checks that clicking the current tab leaves it selected.
  for (const Step& step : {Step {"SettingsTab-AI Providers", Tab::AIProviders}, Step {"SettingsTab-AI Providers", Tab::AIProviders},
                           Step {"SettingsTab-Prompts", Tab::Prompts}, Step {"SettingsTab-General", Tab::General}}) {
    ASSERT_TRUE(s.ui().click(step.click));
    EXPECT_EQ(s.tab(), step.expected) << step.click;
  }
  // Pressing tab n times and then enter should choose the nth entry. The cast relies on the
  // enumerators counting from 0 in sidebar order: n = 1 gives 0, General, and n = 3 gives 2,
  // Prompts.
  for (int n = 1; n <= 3; ++n) {
    // Each round needs a fresh window, or the focus left by the previous round would shift the
    // count.
    s.reopen();
    s.ui().keys("tab", n);
    s.ui().key("enter");
    EXPECT_EQ(s.tab(), static_cast<Tab>(n - 1)) << n << " tabs";
  }
}

TEST(SettingsWindow, EveryOpeningReadsThePromptLibraryAgain) {
  SettingsUi s;
  // Returns a count and not a flag, so a prompt listed twice would show up as 2.
  auto count_named = [&](const std::string& name) {
    return s.with_app([&](App& app) {
      int n = 0;
      for (const auto* p : loom::app::read_entity_list(app, s.app_state(app).prompts)) n += p->name.view() == name;
      return n;
    });
  };
  auto pool = s.chat.pool();
  // The row goes straight into the database, past the application, so the list in memory can only
  // learn of it by reading again.
  exec(pool, Statement(Sql("INSERT INTO prompts (name, content) VALUES ('Added while open', 'x')")));
  EXPECT_EQ(count_named("Added while open"), 0);
  s.reopen();
  // Waits for the condition instead of checking at once, since the new list need not be there as
  // soon as the window opens.
  s.settle([&] { return count_named("Added while open") == 1; });
  exec(pool, Statement(Sql("INSERT INTO prompts (name, content) VALUES ('Added later', 'y')")));
  s.reopen();
  s.settle([&] { return count_named("Added later") == 1; });
  // Still exactly one after another opening: a new read replaces the list and does not append to
  // it.
  EXPECT_EQ(count_named("Added while open"), 1);
}

}  // namespace
