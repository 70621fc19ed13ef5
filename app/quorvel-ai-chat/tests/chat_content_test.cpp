// The chat window's content area on the test platform: the screen of each
// content tab filling the area, the message text area's renderer kept
// across screens, the conversation view's frame (the input band's height
// in each layout, the temporary notice, the width beside a wide sidebar) and the welcome
// screen (the title's rise, its links and the resources).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "headless/components/text_input/xrenderer.h"
#include "launch_fixture.h"
#include "loom-linux/text/ft_text_system.h"
#include "loom/components/window/window_root.h"
#include "testing/pinned_fonts.h"
#include "testing/source_dir.h"
#include "windows/ai_chat_window/ai_chat_window.h"
#include "windows/ai_chat_window/xcomponents/conversation_section/conversation_section.h"

namespace {

using namespace test_fixtures;
using namespace std::chrono_literals;
using loom::window::Window;
using Bounds = loom::geometry::Bounds<Pixels>;
namespace window_ns = quorvel_ai_chat::windows::ai_chat_window;

// The program started over a fresh home, with the pinned fonts when its
// text is to take room.
struct Content {
  // Home and fonts are declared before the launch and so are destroyed after it; the running
  // program uses files that belong to them.
  Home home;
  testing_support::PinnedFonts fonts {testing_support::source_dir()};
  std::unique_ptr<Launch> launch;

  // Settings are changed on disk before the launch, because the program reads them as it starts.
  // Without a configure function no settings file is written here.
  explicit Content(bool with_text = false, const std::function<void(AppConfigState&)>& configure = {}) {
    if (configure) {
      auto config = AppConfigState::load_from(home.config_path);
      configure(config);
      EXPECT_TRUE(config.save().ok());
    }
    std::shared_ptr<loom::text::PlatformTextSystem> text;
    if (with_text) {
      auto made = loom_linux::text::FtTextSystem::create({.fontconfig_file = fonts.config_file().string()});
      EXPECT_TRUE(made.ok());
      // If the text system cannot be made, the failure is recorded and the launch goes on with a
      // null one.
      if (made.ok()) text = std::move(made).value();
    }
    launch = std::make_unique<Launch>(home, loom::platform::WindowAppearance::Light, std::move(text));
    // Work queued by the start is finished first, so the frame drawn next shows the settled
    // window.
    launch->settle();
    draw();
  }

  // Goes from the window's root to its content view and on to the view's state. The handle stays
  // empty if the window can no longer be updated.
  loom::entity::Entity<window_ns::AIChatWindowState> state() {
    loom::entity::Entity<window_ns::AIChatWindowState> found;
    launch->cx.update([&](App& app) {
      (void)app.update_window(launch->started.chat_window, [&](Window& w, App& a) {
        auto root = loom::components::window_root::root_entity(w);
        found = loom::entity::Entity<window_ns::AIChatWindow>::from_any(root.read(a).content.entity()).read(a).state_entity;
      });
    });
    return found;
  }
  void draw() {
    // The redraw is requested so that a frame is drawn even when nothing has been marked as
    // changed. The frame itself is simulated once the update has ended.
    launch->cx.update([&](App& app) {
      (void)app.update_window(launch->started.chat_window, [](Window& w, App&) { w.request_redraw(); });
    });
    launch->window().simulate_frame();
  }
  template <class F>
  void change(F&& f) {
    // Fetched before the update below, since state() opens an update of its own.
    auto s = state();
    launch->cx.update([&](App& app) { f(s, app); });
    draw();
  }
  void set_tab(std::uint8_t tab) {
    change([tab](auto& s, App& app) {
      s.read(app).ai_chat_content_tab_entity.update(app, [tab](window_ns::AIChatContentTab& t, auto& cx) {
        t.value = tab;
        cx.notify();
      });
    });
  }
  std::uint8_t tab() {
    auto s = state();
    return launch->cx.update([&](App& app) { return s.read(app).ai_chat_content_tab_entity.read(app).value; });
  }
  // Looks the name up in the last rendered frame, so a change shows only after a draw. An empty
  // result means that the frame had no element of that name.
  std::optional<Bounds> named(const std::string& name) {
    std::optional<Bounds> out;
    launch->cx.update([&](App& app) {
      (void)app.update_window(launch->started.chat_window, [&](Window& w, App&) {
        const auto& m = w.rendered_frame().named_bounds;
        if (auto it = m.find(name); it != m.end()) out = it->second;
      });
    });
    return out;
  }
  void click(float x, float y) {
    using loom::geometry::px;
    auto& w = launch->window();
    // The pointer is moved there first, so that hovering is settled before the press. Press and
    // release at the same point make one click, and the draw shows its effect.
    w.simulate_input(loom::window::MouseMoveEvent {{px(x), px(y)}, std::nullopt, {}});
    w.simulate_input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, {px(x), px(y)}, {}, 1});
    w.simulate_input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, {px(x), px(y)}, {}, 1});
    draw();
  }
  void click_middle(const Bounds& b) { click(b.origin.x.value + b.size.width.value / 2, b.origin.y.value + b.size.height.value / 2); }
};

float bottom(const Bounds& b) { return b.origin.y.value + b.size.height.value; }

TEST(ChatContent, EachTabShowsItsScreenFillingTheContentArea) {
  Content c;
  struct Case {
    std::uint8_t tab;
    const char* screen;
  };
  // Tab 7 has no screen of its own and falls to the conversation screen. The last case goes back
  // to 0, to show that the welcome screen can return.
  const Case cases[] = {{0, "WelcomeSection"}, {1, "NewConversationSection"}, {2, "ConversationSection"},
                        {7, "ConversationSection"}, {0, "WelcomeSection"}};
  const char* screens[] = {"WelcomeSection", "NewConversationSection", "ConversationSection"};
  for (const auto& k : cases) {
    SCOPED_TRACE(int(k.tab));
    c.set_tab(k.tab);
    // Checks all three names, so a screen left over from the previous tab fails as surely as a
    // missing one.
    for (const char* screen : screens) EXPECT_EQ(c.named(screen).has_value(), std::string(screen) == k.screen) << screen;
    const auto box = c.named(k.screen);
    ASSERT_TRUE(box);
    // Beside the 300 px sidebar, below the title bar, to the window's
    // right and bottom edges.
    EXPECT_FLOAT_EQ(box->origin.x.value, 300);
    // The title bar's height is left open; it only has to push the screen down.
    EXPECT_GT(box->origin.y.value, 0);
    EXPECT_FLOAT_EQ(box->origin.x.value + box->size.width.value, 900);
    EXPECT_FLOAT_EQ(bottom(*box), 576);
  }
}

TEST(ChatContent, TheMessageTextAreasRendererIsMadeOnceAndKeptAcrossTheScreens) {
  Content c;
  // The count begins after Content has drawn its first frame, so the renderer made there is not in
  // it and the expected number is 0.
  auto made = std::make_shared<int>(0);
  // Keeps the observer registered beyond the update that creates it; dropped there, it would count
  // nothing and the test would pass for no reason.
  std::vector<loom::app::Subscription> watch;
  c.launch->cx.update([&](App& app) {
    watch.push_back(app.observe_new<headless::components::text_input::TextInputRenderer>(
        [made](auto&, Window*, auto&) { ++*made; }));
  });
  // The sequence holds a repeated tab as well as switches both ways.
  for (const std::uint8_t tab : {1, 2, 1, 2, 2, 1}) c.set_tab(tab);
  EXPECT_EQ(*made, 0) << "the first frame made it; switching screens makes no other";
}

TEST(ChatContent, TheThreadsEndAboveTheInputBandInTheHorizontalLayoutAndReachTheBottomInTheVerticalOne) {
  Content c;
  c.set_tab(2);
  struct Case {
    std::uint8_t layout;
    std::uint32_t rows;
    float band;
  };
  // In layout 0 each row beyond the first adds 26 px: 156 for one row, 156 + 2 * 26 = 208 for
  // three, 156 + 4 * 26 = 260 for five. In layout 1 the row count makes no difference and the body
  // reaches the root's bottom.
  for (const Case k : {Case {0, 1, 156}, Case {0, 5, 260}, Case {0, 3, 208}, Case {1, 1, 0}, Case {1, 5, 0}}) {
    SCOPED_TRACE(std::to_string(k.layout) + " " + std::to_string(k.rows));
    c.change([k](auto& s, App& app) {
      s.update(app, [&](window_ns::AIChatWindowState& st, auto&) { st.message_text_area_rows = k.rows; });
      s.read(app).conversation_section_layout_entity.update(app, [&](window_ns::ConversationSectionLayout& l, auto& cx) {
        l.value = k.layout;
        cx.notify();
      });
    });
    const auto root = c.named("ConversationRoot");
    const auto body = c.named("ConversationBody");
    ASSERT_TRUE(root && body);
    EXPECT_FLOAT_EQ(body->origin.y.value, root->origin.y.value);
    // The band is measured as what the body leaves free at the foot of the root.
    EXPECT_FLOAT_EQ(bottom(*root) - bottom(*body), k.band);
  }
}

TEST(ChatContent, ATemporaryConversationShowsTheNoticeFirstFromTheNextFrame) {
  Content c;
  c.set_tab(2);
  EXPECT_FALSE(c.named("TemporaryNotice"));
  c.change([](auto& s, App& app) {
    s.read(app).conversation_entity.update(app, [](auto& conversation, auto& cx) {
      conversation.is_temporary = true;
      cx.notify();
    });
  });
  const auto notice = c.named("TemporaryNotice");
  const auto body = c.named("ConversationBody");
  ASSERT_TRUE(notice && body);
  // The same top edge and the same width as the body: the notice comes before everything else in
  // it and spans it fully.
  EXPECT_FLOAT_EQ(notice->origin.y.value, body->origin.y.value);
  EXPECT_FLOAT_EQ(notice->size.width.value, body->size.width.value);
  // The striped background in a Primary colour.
  bool striped = false;
  // Bounds alone could match another quad and a pattern alone another element, so one quad has to
  // have the notice's bounds, the slash fill and the expected pattern height.
  for (const auto& q : c.launch->window().last_scene().quads()) {
    striped |= q.fill.fill_type == loom::style::FillType::SlashPattern && q.bounds == *notice &&
               q.fill.slash_pattern.height == window_ns::xcomponents::conversation_section::kNoticePattern;
  }
  EXPECT_TRUE(striped);
  // The notice must also go away again when the flag is cleared.
  c.change([](auto& s, App& app) {
    s.read(app).conversation_entity.update(app, [](auto& conversation, auto& cx) {
      conversation.is_temporary = false;
      cx.notify();
    });
  });
  EXPECT_FALSE(c.named("TemporaryNotice"));
}

TEST(ChatContent, TheConversationViewTakesTheWidthLeftBesideTheSidebar) {
  // The window is 900 px wide, so a stored sidebar of 500 px leaves 900 - 500 = 400 px for the
  // conversation.
  Content c(false, [](AppConfigState& config) { config.ai_chat_sidebar_width = 500.0f; });
  c.set_tab(2);
  const auto root = c.named("ConversationRoot");
  ASSERT_TRUE(root);
  EXPECT_FLOAT_EQ(root->origin.x.value, 500);
  EXPECT_FLOAT_EQ(root->size.width.value, 400) << "no wider than the area left to it: nothing runs past the window's edge";
}

TEST(ChatContent, TheWelcomeTitlesUnderlineRisesFrom20PxTo0In03Seconds) {
  Content c;
  // A new window: its first frames show the welcome screen.
  auto title_height = [&] {
    const auto t = c.named("WelcomeTitle");
    EXPECT_TRUE(t);
    return t ? t->size.height.value : 0.0f;
  };
  // Content has drawn the window but not moved the clock, so this is the height at the start of
  // the rise.
  const float first = title_height();
  // Time moves without running anything; the explicit draw then takes the one frame to be
  // measured, at exactly 150 ms.
  c.launch->cx.platform().advance_clock_without_running(150ms);
  c.draw();
  const float half = title_height();
  c.launch->cx.platform().advance_clock_without_running(150ms);
  c.draw();
  const float rest = title_height();
  c.launch->cx.platform().advance_clock_without_running(500ms);
  c.draw();
  // Differences are compared because the title's own height is not fixed here: for a resting
  // height h the frames at 0, 150 and 300 ms give h + 20, h + 10 and h.
  EXPECT_FLOAT_EQ(first - rest, 20);
  EXPECT_NEAR(half - rest, 10, 0.01);
  EXPECT_FLOAT_EQ(title_height(), rest) << "at rest";
}

TEST(ChatContent, StartConversationShowsTheNewConversationScreenAndMakesNoConversation) {
  Content c(true);
  // Taken before the click, so that the comparison at the end shows whether the click stored a
  // conversation.
  const auto before = c.home.conversations();
  const auto link = c.named("Start Conversation");
  ASSERT_TRUE(link);
  // Guards the click: the link needs a real width for its middle to be a sensible target.
  EXPECT_GT(link->size.width.value, 40) << "laid out in real text";
  c.click_middle(*link);
  EXPECT_EQ(c.tab(), 1);
  EXPECT_TRUE(c.named("NewConversationSection"));
  EXPECT_FALSE(c.named("WelcomeSection"));
  EXPECT_EQ(c.home.conversations(), before);
}

TEST(ChatContent, OpenSettingsIsALinkOfItsOwnBesideStartConversation) {
  Content c(true);
  const auto start = c.named("Start Conversation");
  const auto settings = c.named("Open Settings");
  ASSERT_TRUE(start && settings);
  EXPECT_GT(settings->origin.y.value, start->origin.y.value);
  auto& platform = c.launch->cx.platform();
  // Only the difference counts, as the chat window has already been opened by the launch.
  const std::size_t opened = platform.opened_windows();
  c.click_middle(*settings);
  EXPECT_EQ(c.tab(), 0) << "the settings link leaves the welcome screen";
  auto settings_window = [&] {
    return c.launch->cx.update([&](App& app) { return c.launch->started.app_state.read(app).settings_window; });
  };
  ASSERT_TRUE(settings_window()) << "it opens the settings window";
  EXPECT_EQ(platform.opened_windows(), opened + 1);
  // The settings window is made inactive first; otherwise its being active after the second click
  // would prove nothing.
  platform.window(*settings_window())->simulate_active(false);
  c.click_middle(*settings);
  EXPECT_EQ(platform.opened_windows(), opened + 1) << "a second click brings the open one forward";
  EXPECT_TRUE(platform.window(*settings_window())->is_active());
  // The welcome screen's other link still works after the settings window has been opened.
  c.click_middle(*start);
  EXPECT_EQ(c.tab(), 1);
}

TEST(ChatContent, EachResourceLinkOpensItsOwnAddress) {
  Content c(true);
  const auto resources = c.named("WelcomeResources");
  ASSERT_TRUE(resources);
  // The glyphs of the block by their rows: one link a row.
  std::map<float, Bounds> first_of_row;
  for (const auto& g : c.launch->window().last_scene().monochrome_sprites()) {
    if (!resources->contains_point(g.bounds.origin)) continue;
    // Keeps the leftmost glyph for each exact top edge: the first one is stored, and one further
    // left replaces it.
    auto [it, fresh] = first_of_row.try_emplace(g.bounds.origin.y.value, g.bounds);
    if (!fresh && g.bounds.origin.x.value < it->second.origin.x.value) it->second = g.bounds;
  }
  std::vector<Bounds> rows;
  // Glyphs of one line differ a little in their tops, so a top within 4 px of the row's first
  // belongs to that row. The map is sorted by y: tops of 100, 102, 103 and 120 give two rows, at
  // 100 and 120.
  for (const auto& [y, b] : first_of_row) {
    if (rows.empty() || y - rows.back().origin.y.value > 4) rows.push_back(b);
  }
  ASSERT_EQ(rows.size(), 3u);
  // Clicks the middle of one glyph in each row. The bounds are copies, so the redraw after each
  // click does not disturb them.
  for (const auto& row : rows) c.click_middle(row);
  std::vector<std::string> opened;
  // The test platform records the requests in order, so the comparison checks which row leads
  // where as well as the addresses.
  for (const auto& r : c.launch->cx.platform().shell_requests()) opened.push_back(r.target);
  EXPECT_EQ(opened, (std::vector<std::string> {"https://quorvel.ai", "https://quorvel.ai/blog", "https://quorvel.ai/docs"}));
}

}  // namespace
