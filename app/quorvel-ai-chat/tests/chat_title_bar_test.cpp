// The chat title bar on the real chat window: its buttons per content
// state, the bookmark counts, the light/dark switch honouring System, and
// its colours in both kits; the sidebar's rows and search in both kits.

#include <gtest/gtest.h>

#include "chat_sidebar_fixture.h"
#include "theme/theme.h"
#include "windows/ai_chat_window/xcomponents/ai_chat_title_bar/ai_chat_title_bar.h"

namespace {

using namespace test_fixtures;
namespace title = quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::ai_chat_title_bar;

// The order here is the order in which shown_controls reports, so the expected lists in the tests
// must follow it, whatever the order on screen. A button that is not named here goes unnoticed by
// those tests.
const char* const kControls[] = {"toggle_sidebar_button", "new_conversation_button", "delete_conversation_button",
                                 "new_thread_button",     "new_conversation_thread_button", "bookmarks_button",
                                 "theme_mode_button",     "settings_button_test_id"};

std::vector<std::string> shown_controls(ChatUi& ui) {
  std::vector<std::string> out;
  for (const char* name : kControls) {
    if (ui.named(name)) out.push_back(name);
  }
  return out;
}

// Changes the tab alone and opens nothing, so tab 2 can be shown with no conversation behind it, a
// state the tests below make use of.
void set_tab(ChatUi& ui, std::uint8_t value) {
  ui.with_app([&](App& app) {
    ui.state().read(app).ai_chat_content_tab_entity.update(app, [&](chat::AIChatContentTab& t, auto& cx) {
      t.value = value;
      cx.notify();
    });
  });
  ui.draw();
}

TEST(ChatTitleBar, CtrlNBeginsANewConversationFromAnyFocusAsTheButtonDoes) {
  ChatUi ui;
  auto tab = [&] { return ui.with_app([&](App& app) { return ui.state().read(app).ai_chat_content_tab_entity.read(app).value; }); };
  ASSERT_EQ(tab(), 0) << "the welcome screen";
  ui.key("ctrl-n");
  EXPECT_EQ(tab(), 1);
  // The second press starts from tab 2, the first from tab 0, and both must end at 1. No
  // conversation has to be open for the shortcut to work.
  set_tab(ui, 2);
  ui.key("ctrl-n");
  EXPECT_EQ(tab(), 1);
}

TEST(ChatTitleBar, ButtonsFollowTheContentState) {
  // Filled by the seeding callback through its reference capture; the sidebar row's name and the
  // later database check are both built from this id.
  std::int64_t id = 0;
  ChatUi ui([&](Pool& pool) {
    id = add_conversation(pool, "Open me", 10);
    add_thread(pool, id);
  });
  // These five are expected on tab 0 and also on tab 2 while no conversation is open. The delete
  // and new thread buttons need an open conversation, not just the tab's number.
  const std::vector<std::string> fixed {"toggle_sidebar_button", "new_conversation_button", "bookmarks_button",
                                        "theme_mode_button", "settings_button_test_id"};
  EXPECT_EQ(shown_controls(ui), fixed) << "the welcome screen";
  set_tab(ui, 2);
  EXPECT_EQ(shown_controls(ui), fixed) << "no conversation open";
  set_tab(ui, 1);
  EXPECT_EQ(shown_controls(ui), (std::vector<std::string> {"toggle_sidebar_button", "new_conversation_button",
                                                            "new_conversation_thread_button", "bookmarks_button",
                                                            "theme_mode_button", "settings_button_test_id"}));
  ASSERT_TRUE(ui.click("conversation_row_" + std::to_string(id)));
  // Opening from the sidebar is awaited by the conversation's id, since the buttons checked next
  // depend on that conversation being loaded.
  ui.settle([&] { return ui.with_app([&](App& app) { return ui.state().read(app).conversation_entity.read(app).id == id; }); });
  EXPECT_EQ(shown_controls(ui), (std::vector<std::string> {"toggle_sidebar_button", "new_conversation_button",
                                                            "delete_conversation_button", "new_thread_button",
                                                            "bookmarks_button", "theme_mode_button", "settings_button_test_id"}));
  // Its dialog deletes the open conversation.
  ASSERT_TRUE(ui.click("delete_conversation_button"));
  ui.animate();
  ASSERT_EQ(ui.overlays(), 1u);
  auto cancel = ui.named("cancel_button");
  ASSERT_TRUE(cancel);
  // The confirming button is hit by position: 30 px right of Cancel's right edge, at half its
  // height. With Cancel at x 400 and 70 wide, the click lands at x 500. A dialog that puts its
  // buttons in another order or widens the gap past 30 px makes this click miss.
  ui.click_at(cancel->origin.x.value + cancel->size.width.value + 30, cancel->origin.y.value + cancel->size.height.value / 2);
  ui.animate();
  auto pool = ui.pool();
  // Deletion ends some time after the click, so the test polls until the row is gone before it
  // looks at the tab, which must have gone back to 1.
  ui.settle([&] { return count(pool, Statement(Sql("SELECT count(*) FROM conversations WHERE id = ?"), {Value(id)})) == 0; });
  EXPECT_EQ(ui.with_app([&](App& app) { return ui.state().read(app).ai_chat_content_tab_entity.read(app).value; }), 1);
}

TEST(ChatTitleBar, BookmarkCounts) {
  EXPECT_EQ(title::bookmarks_tooltip_text(0), "No bookmarked messages");
  EXPECT_EQ(title::bookmarks_tooltip_text(1), "1 bookmarked message");
  EXPECT_EQ(title::bookmarks_tooltip_text(12), "12 bookmarked messages");
}

TEST(ChatTitleBar, TheSwitchTurnsADarkSystemLight) {
  Home home;
  {
    // The mode has to be saved before Launch is built, because the start-up reads it from this
    // home's config file.
    auto config = AppConfigState::load_from(home.config_path);
    config.app_theme_mode = xstd::AppThemeMode::System;
    config.is_onboard_conversations_created = true;
    ASSERT_TRUE(config.save().ok());
  }
  Launch launch(home, loom::platform::WindowAppearance::Dark);
  launch.settle();
  auto mode = [&] {
    return launch.cx.update([&](App& app) {
      return launch.started.app_state.read(app).theme_mode_state.read(app).app_theme_mode;
    });
  };
  ASSERT_EQ(mode(), xstd::AppThemeMode::System);
  // named_bounds belongs to a rendered frame, so one is drawn before the button is looked up.
  launch.window().simulate_frame(true);
  std::optional<loom::geometry::Bounds<Pixels>> b;
  launch.cx.update([&](App& app) {
    (void)app.update_window(launch.started.chat_window, [&](Window& w, App&) {
      const auto& m = w.rendered_frame().named_bounds;
      if (auto it = m.find("theme_mode_button"); it != m.end()) b = it->second;
    });
  });
  ASSERT_TRUE(b);
  using loom::geometry::px;
  // A point 8 px inside the button's top left corner. The pointer is first moved there with no
  // button held, then pressed and released on the same spot, so that the pair counts as a click.
  const float x = b->origin.x.value + 8, y = b->origin.y.value + 8;
  launch.window().simulate_input(loom::window::MouseMoveEvent {{px(x), px(y)}, std::nullopt, {}});
  launch.window().simulate_input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, {px(x), px(y)}, {}, 1});
  launch.window().simulate_input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, {px(x), px(y)}, {}, 1});
  launch.cx.run_until_parked();
  // System on a dark desktop looks dark, so the switch has to turn to Light. A switch that
  // compared the stored mode with Dark would see System and could choose Dark, changing nothing on
  // screen.
  EXPECT_EQ(mode(), xstd::AppThemeMode::Light);
  launch.cx.update([&](App& app) { EXPECT_FALSE(app.global<theme::Theme>().is_dark()); });
}

// The title bar's fill and the sidebar's, painted under their bounds.
TEST(ChatTitleBar, ColoursInBothKits) {
  for (std::uint8_t variant : {0, 1}) {
    ChatUi ui([&](Pool& pool) { add_conversation(pool, "A row", 10); }, variant);
    ui.launch->window().simulate_frame(true);
    ui.with_app([&](App& app) {
      const theme::Theme& t = app.global<theme::Theme>();
      // The expected bar colour depends on the kit: the polychromy title bar colour for Shadow UI,
      // otherwise step 2 of the gray scale.
      const color::Hsla bar = t.is_shadow_ui() ? t.polychromy().title_bar : theme::Theme::gray_scale(t.scales).step(2);
      const color::Hsla side = t.sidebar_colors().background;
      bool bar_found = false, side_found = false;
      for (const auto& q : ui.launch->window().last_scene().quads()) {
        // The window's TitleBar keeps its own 34 px height over the style's.
        if (q.fill.color == bar && q.bounds.origin.y.value == 0 && q.bounds.size.height.value == 34 &&
            q.bounds.size.width.value == 900)
          bar_found = true;
        // Position is tested along with colour, so a quad of the same colour elsewhere does not
        // count: the sidebar must start at the left edge and no higher than the bar's lower end at
        // 34.
        if (q.fill.color == side && q.bounds.origin.x.value == 0 && q.bounds.origin.y.value >= 34) side_found = true;
      }
      EXPECT_TRUE(bar_found) << int(variant);
      EXPECT_TRUE(side_found) << int(variant);
    });
    EXPECT_TRUE(ui.named("sidebar_search_field")) << int(variant);
  }
}

}  // namespace
