// The chat window's frame on the test platform: a WindowRoot under the
// root "AIChatWindow" (title bar slot, the "Sidebar" split at the saved
// width, the toasts) in the theme's background, a popover opened over it,
// show_toast's toasts in their kit, the mode in effect at start-up, a drag
// of the split saved to the settings, and the open conversation reset when
// a new one is begun.

#include <gtest/gtest.h>

#include "headless/components/popover/popover_root.h"
#include "launch_fixture.h"
#include "loom/components/window/window_root.h"
#include "quorvel-ui/components/menu/menu_content.h"
#include "quorvel-ui/components/toaster/toast.h"
#include "theme/theme.h"
#include "windows/ai_chat_window/ai_chat_window.h"
#include "windows/xtoaster/xtoaster.h"

namespace {

using namespace test_fixtures;
using loom::window::Window;
namespace window_ns = quorvel_ai_chat::windows::ai_chat_window;

// Walks from the window's root to its content view, casts that back to AIChatWindow and reads the
// state entity it holds. The chat window must be open. The reference points into the app's own
// storage, so use it within the update that asked for it and do not keep it for a later one.
const window_ns::AIChatWindowState& window_state(App& app, Launch& launch) {
  auto handle = launch.started.chat_window;
  const window_ns::AIChatWindowState* found = nullptr;
  (void)app.update_window(handle, [&](Window& w, App& a) {
    auto root = loom::components::window_root::root_entity(w);
    auto view = root.read(a).content.entity();
    auto chat = loom::entity::Entity<window_ns::AIChatWindow>::from_any(view);
    found = &chat.read(a).state_entity.read(a);
  });
  return *found;
}

// Answers from the last rendered frame, so call draw first if the state has changed since. The
// result is empty when nothing of that name was painted, and the bounds are copied out so that
// they outlast the update.
std::optional<loom::geometry::Bounds<Pixels>> named(Launch& launch, const std::string& name) {
  std::optional<loom::geometry::Bounds<Pixels>> out;
  launch.cx.update([&](App& app) {
    (void)app.update_window(launch.started.chat_window, [&](Window& w, App&) {
      const auto& m = w.rendered_frame().named_bounds;
      if (auto it = m.find(name); it != m.end()) out = it->second;
    });
  });
  return out;
}

// The window is marked for redraw before the frame runs, so that the bounds and the scene which
// the helpers read afterwards show the current state.
void draw(Launch& launch) {
  launch.cx.update([&](App& app) {
    (void)app.update_window(launch.started.chat_window, [](Window& w, App&) { w.request_redraw(); });
  });
  launch.window().simulate_frame();
}

// The sidebar pane's width: the quad of the sidebar's background at the
// left, below the title bar.
float sidebar_width(Launch& launch) {
  // Stays at -1 when no quad matches, which no expected width equals, so a sidebar that is not
  // painted fails the comparison.
  float width = -1;
  launch.cx.update([&](App& app) {
    const auto colors = app.global<theme::Theme>().sidebar_colors();
    const color::Hsla bg {colors.background.h, colors.background.s, colors.background.l, colors.background.a};
    for (const auto& q : launch.window().last_scene().quads()) {
      // Below the title bar, narrower than the window.
      if (q.fill.color == bg && q.bounds.origin.x.value == 0 && q.bounds.origin.y.value > 0 && q.bounds.size.width.value < 900) {
        width = q.bounds.size.width.value;
      }
    }
  });
  return width;
}

TEST(ChatWindowFrame, TheRootHoldsTheTitleBarTheSplitAtItsSavedWidthAndTheToasts) {
  Home home;
  {
    auto config = AppConfigState::load_from(home.config_path);
    // Differs from the 300 that a fresh home gives, as the drag test below shows, so finding 260
    // proves that the width came from the config.
    config.ai_chat_sidebar_width = 260.0f;
    ASSERT_TRUE(config.save().ok());
  }
  Launch launch(home);
  launch.settle();
  draw(launch);
  EXPECT_FLOAT_EQ(sidebar_width(launch), 260);
  launch.cx.update([&](App& app) {
    const auto& s = window_state(app, launch);
    EXPECT_EQ(*s.sidebar_width, 260.0f);
    // An id of 0 means that no conversation is open; the checks that follow expect the rest of a
    // new window to be just as empty.
    EXPECT_EQ(s.conversation_entity.read(app).id, 0);
    EXPECT_TRUE(s.conversation_entity.read(app).thread_vec_entity.read(app).empty());
    EXPECT_FALSE(s.transient_conversation_entity.read(app).message_content);
    EXPECT_FALSE(s.transient_thread_entity.read(app).settings.model_id);
    EXPECT_TRUE(s.toaster_entity.read(app).toasts.read(app).toasts.empty());
    // The window's background is the theme's.
    const auto bg = app.global<theme::Theme>().page_background();
    bool found = false;
    for (const auto& q : launch.window().last_scene().quads()) {
      found |= q.fill.color == color::Hsla {bg.h, bg.s, bg.l, bg.a} && q.bounds.origin.x.value == 0 &&
               q.bounds.size.width.value == 900;
    }
    EXPECT_TRUE(found) << "the root's background";
  });
}

TEST(ChatWindowFrame, APopoverOpensOverTheChatWindowsRoot) {
  Home home;
  Launch launch(home);
  launch.settle();
  launch.cx.update([&](App& app) {
    (void)app.update_window(launch.started.chat_window, [&](Window& w, App& a) {
      auto menu = quorvel_ui::components::menu::MenuContent::new_entity(a);
      menu.update(a, [](quorvel_ui::components::menu::MenuContent& m, auto&) {
        auto item = quorvel_ui::components::menu::menu_item(xstd::SharedString("Rename"), nullptr);
        item.children = std::make_shared<const std::function<loom::element::AnyElement(const headless::components::menu::MenuItem&, Window&, App&)>>(
            [](const headless::components::menu::MenuItem&, Window&, App&) {
              auto d = loom::components::div().style([](loom::style::StyleRefinement& s) {
                s.size.width = loom::geometry::Length(loom::geometry::px(80));
                s.size.height = loom::geometry::Length(loom::geometry::px(10));
              });
              // The row is an 80 by 10 box without text, and this name is what lets the test find
              // it in the drawn frame.
              d.interactivity.bounds_name = "row";
              return std::move(d).into_element();
            });
        m.push_item(std::move(item));
      });
      auto state = menu.read(a).popover;
      // Opened by hand under an element id made up for the test, since no element of the window
      // acts as the menu's trigger. It needs the Window as well as the App, which is why it runs
      // inside update_window.
      headless::components::popover::detail::open_content(loom::components::AnyView::from(menu), state,
                                                         loom::element::GlobalElementId({loom::element::ElementId::name("test_menu")}), w, a);
    });
  });
  draw(launch);
  EXPECT_TRUE(named(launch, "row")) << "the menu's row is drawn over the window";
}

TEST(ChatWindowFrame, ShownToastsStayInTheKitOfTheirMaking) {
  Home home;
  {
    auto config = AppConfigState::load_from(home.config_path);
    config.theme_variant = quorvel_ai_chat::app::app_config_state::ThemeVariant::ShadowUI;
    ASSERT_TRUE(config.save().ok());
  }
  Launch launch(home);
  launch.settle();
  launch.cx.update([&](App& app) {
    const auto toaster = window_state(app, launch).toaster_entity;
    quorvel_ai_chat::windows::xtoaster::show_toast(app, toaster, xstd::SharedString("Please select a model"));
    // The kit changes between the two toasts: the first is shown under Shadow UI, the second under
    // variant 0. The first must still report Shadow UI afterwards, so a toast takes its kit when
    // it is shown and not when it is drawn.
    app.update_global<theme::Theme>([](theme::Theme& t, App&) { t.variant = 0; });
    quorvel_ai_chat::windows::xtoaster::show_toast(app, toaster, xstd::SharedString("Unable to find conversation"));
    EXPECT_EQ(quorvel_ai_chat::windows::xtoaster::toast_texts(app, toaster),
              (std::vector<std::string> {"Please select a model", "Unable to find conversation"}));
    const auto& entries = toaster.read(app).toasts.read(app).toasts;
    ASSERT_EQ(entries.size(), 2u);
    using quorvel_ui::components::toaster::toast::Toast;
    EXPECT_TRUE(loom::entity::Entity<Toast>::from_any(entries[0].view.entity()).read(app).shows_shadow_ui);
    EXPECT_FALSE(loom::entity::Entity<Toast>::from_any(entries[1].view.entity()).read(app).shows_shadow_ui);
  });
  // Thirty steps of 500 ms move the clock by 15 seconds, with a draw after each so that timers and
  // frames get their turn. Both toasts must still be there at the end.
  for (int i = 0; i < 30; ++i) {
    launch.cx.platform().advance_clock(std::chrono::milliseconds(500));
    draw(launch);
  }
  launch.cx.update([&](App& app) {
    EXPECT_EQ(window_state(app, launch).toaster_entity.read(app).toasts.read(app).toasts.size(), 2u) << "they stay";
  });
}

TEST(ChatWindowFrame, DarkSettingsOrADarkDesktopStartDark) {
  struct Case {
    std::optional<xstd::AppThemeMode> setting;
    loom::platform::WindowAppearance desktop;
    bool dark;
  };
  // A saved Dark or Light wins over the desktop, so Light on a dark desktop starts light. No saved
  // mode and System both follow the desktop: nullopt on a dark one gives true, System on a light
  // one gives false.
  const Case cases[] = {
      {xstd::AppThemeMode::Dark, loom::platform::WindowAppearance::Light, true},
      {xstd::AppThemeMode::Light, loom::platform::WindowAppearance::Dark, false},
      {std::nullopt, loom::platform::WindowAppearance::Dark, true},
      {xstd::AppThemeMode::System, loom::platform::WindowAppearance::Light, false},
  };
  for (const auto& c : cases) {
    // Each case gets its own home, so that a mode saved for one cannot reach the next.
    Home home;
    {
      auto config = AppConfigState::load_from(home.config_path);
      config.app_theme_mode = c.setting;
      ASSERT_TRUE(config.save().ok());
    }
    Launch launch(home, c.desktop);
    launch.settle();
    launch.cx.update([&](App& app) {
      EXPECT_EQ(app.global<theme::Theme>().is_dark(), c.dark) << int(c.desktop);
      // The syntax colours keep a dark flag of their own, which must agree with the theme's from
      // the start.
      EXPECT_EQ(launch.started.app_state.read(app).syntax_theme_state.read(app).is_dark, c.dark);
    });
  }
}

TEST(ChatWindowFrame, ADragOfTheSplitIsSavedAndANewConversationResetsTheOpenOne) {
  Home home;
  Launch launch(home);
  launch.settle();
  draw(launch);
  // With no saved width the sidebar is 300 wide, which puts the split's edge at x 300, where the
  // drag below takes hold of it.
  ASSERT_FLOAT_EQ(sidebar_width(launch), 300);
  auto& w = launch.window();
  using loom::geometry::px;
  w.simulate_input(loom::window::MouseMoveEvent {{px(300), px(200)}, std::nullopt, {}});
  w.simulate_input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, {px(300), px(200)}, {}, 1});
  // The left button stays held through two moves, from 300 to 306 and on to 360. The sidebar ends
  // where the pointer does, so the 60 px of travel turn 300 into 360.
  w.simulate_input(loom::window::MouseMoveEvent {{px(306), px(200)}, loom::window::MouseButton::Left, {}});
  w.simulate_input(loom::window::MouseMoveEvent {{px(360), px(200)}, loom::window::MouseButton::Left, {}});
  w.simulate_input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, {px(360), px(200)}, {}, 1});
  launch.cx.run_until_parked();
  draw(launch);
  EXPECT_FLOAT_EQ(sidebar_width(launch), 360);
  // Loaded again from the file, not taken from the window's state, so the dragged width must
  // really have been written.
  EXPECT_EQ(AppConfigState::load_from(home.config_path).ai_chat_sidebar_width, 360.0f);

  launch.cx.update([&](App& app) {
    const auto& s = window_state(app, launch);
    // No row with id 42 is needed, as the number only marks a conversation as open. This update
    // does not notify, so the reset has to be set off by the tab's change below.
    s.conversation_entity.update(app, [](quorvel_ai_chat::models::conversation::Conversation& c, auto&) { c.id = 42; });
    s.ai_chat_content_tab_entity.update(app, [](window_ns::AIChatContentTab& t, auto& cx) {
      t.value = 1;
      cx.notify();
    });
  });
  // Observers run after the update that notified them, so the reset is checked in a separate
  // update once the app is idle.
  launch.cx.run_until_parked();
  launch.cx.update([&](App& app) { EXPECT_EQ(window_state(app, launch).conversation_entity.read(app).id, 0); });
}

}  // namespace
