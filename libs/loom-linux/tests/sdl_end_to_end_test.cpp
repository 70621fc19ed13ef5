// A real window under the test display, driven by xdotool: clicks, wheel
// turns and typing (on the German layout) reach the framework's input path,
// and keys typed while the program is busy are not lost.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "loom-testing/test_window.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"
// driven_window.h brings SDL_syswm and Xlib's macros: this file is compiled on its own.
#include "loom-linux/tests/driven_window.h"
#include "loom-linux/tests/keyboard_focus.h"
#include "testing/private_display.h"

namespace loom_linux::platform {
namespace {

using namespace loom::window;
using namespace testing_driven;

TEST(SdlEndToEnd, XdotoolClicksWheelsAndGermanTypingReachTheWindow) {
  // The layout, pointer and focus of a display are shared by every test on
  // it: this one changes all three, so it runs on a display of its own.
  testing_support::PrivateDisplay display;
  if (!display.ok() || !have("xdotool") || !have("setxkbmap")) GTEST_SKIP() << "needs Xvfb, xdotool and setxkbmap";
  ASSERT_EQ(run("setxkbmap us"), 0);
  DrivenWindow driven;
  ASSERT_TRUE(driven.window) << driven.error;
  auto& platform = driven.platform;
  SdlWindow* window = driven.window;
  std::vector<PlatformInput> events;
  window->on_input([&](const PlatformInput& input) {
    events.push_back(input);
    return DispatchEventResult {};
  });
  auto typed = std::make_shared<std::string>();
  window->set_input_handler(std::make_unique<loom_testing::TestInputHandler>(typed));
  int layout_changes = 0;
  platform->set_keyboard_layout_callback([&] { ++layout_changes; });

  const std::string id = driven.x_id();
  ASSERT_FALSE(id.empty());

  const auto count = [&](auto pred) {
    std::size_t n = 0;
    for (const auto& e : events) n += pred(e) ? 1 : 0;
    return n;
  };
  const auto downs = [&] { return count([](const PlatformInput& e) { return std::holds_alternative<MouseDownEvent>(e); }); };
  const auto wheels = [&] { return count([](const PlatformInput& e) { return std::holds_alternative<ScrollWheelEvent>(e); }); };
  std::atomic<bool> clicked {false}, wheeled {false}, typed_all {false}, layout_seen {false};
  std::thread driver([&] {
    wait_on_main(*platform, [&] { return SDL_GetWindowFlags(window->sdl_window()) & SDL_WINDOW_SHOWN; });
    run("xdotool windowfocus --sync " + id + " mousemove --window " + id + " --sync 40 50 click 1 click 1");
    clicked = wait_on_main(*platform, [&] { return downs() >= 2; });
    run("xdotool click 4");
    wheeled = wait_on_main(*platform, [&] { return wheels() >= 1; });
    run("setxkbmap de");
    layout_seen = wait_on_main(*platform, [&] { return layout_changes > 0 && platform->keyboard_layout().id == "de"; });
    run("xdotool windowfocus --sync " + id + " type --delay 40 'zy\xc3\xa4'");
    run("xdotool windowfocus --sync " + id + " key --delay 40 ISO_Level3_Shift+q");
    typed_all = wait_on_main(*platform, [&] { return *typed == "zy\xc3\xa4@"; });
    run("setxkbmap us");
    platform->quit();
  });
  platform->run([] {});
  driver.join();

  EXPECT_TRUE(clicked);
  std::vector<std::uint64_t> counts;
  for (const auto& e : events) {
    if (auto* down = std::get_if<MouseDownEvent>(&e)) counts.push_back(down->click_count);
  }
  ASSERT_GE(counts.size(), 2u);
  EXPECT_EQ(counts[0], 1u);
  EXPECT_EQ(counts[1], 2u);  // the double click
  EXPECT_TRUE(wheeled);
  for (const auto& e : events) {
    if (auto* wheel = std::get_if<ScrollWheelEvent>(&e)) {
      EXPECT_EQ(wheel->delta.y, 3);
    }
  }
  EXPECT_TRUE(layout_seen) << layout_changes << " " << platform->keyboard_layout().id;
  EXPECT_TRUE(typed_all) << *typed;
  // On the German layout z and y trade places; AltGr+Q prefers its "@".
  std::vector<std::string> keys;
  bool at_preferred = false;
  for (const auto& e : events) {
    if (auto* key = std::get_if<KeyDownEvent>(&e)) {
      keys.push_back(key->keystroke.key);
      if (key->keystroke.key == "q" && key->keystroke.key_char == "@") at_preferred = key->prefer_character_input;
    }
  }
  EXPECT_NE(std::find(keys.begin(), keys.end(), "z"), keys.end());
  EXPECT_NE(std::find(keys.begin(), keys.end(), "\xc3\xa4"), keys.end());
  EXPECT_TRUE(at_preferred);
}

TEST(SdlEndToEnd, KeysTypedRightAfterAClickOnAFieldWhileTheProgramIsBusyReachTheField) {
  testing_support::PrivateDisplay display;
  if (!display.ok() || !have("xdotool") || !have("setxkbmap")) GTEST_SKIP() << "needs Xvfb, xdotool and setxkbmap";
  ASSERT_EQ(run("setxkbmap us"), 0);
  DrivenWindow driven;
  ASSERT_TRUE(driven.window) << driven.error;
  auto& platform = driven.platform;
  SdlWindow* window = driven.window;
  auto typed = std::make_shared<std::string>();
  // The click focuses a field: from then on an input accepts text.
  window->on_input([&](const PlatformInput& input) {
    if (std::holds_alternative<MouseDownEvent>(input))
      window->set_input_handler(std::make_unique<loom_testing::TestInputHandler>(typed));
    return DispatchEventResult {};
  });
  ASSERT_TRUE(testing_focus::give_keyboard(*window));
  window->on_request_frame([](bool, bool) {});
  window->request_frame(false);  // nothing takes text: text input is off
  ASSERT_FALSE(window->text_input_enabled());

  const std::string id = driven.x_id();
  ASSERT_FALSE(id.empty());
  // Nothing is read meanwhile, as in a long frame: SDL reads the click and
  // the keys at once.
  ASSERT_EQ(run("xdotool mousemove --window " + id + " --sync 40 50 click 1 key --delay 20 h e l l o ctrl+a"), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (int i = 0; i < 100 && *typed != "hello"; ++i) {
    platform->pump_pending();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(*typed, "hello");
  EXPECT_TRUE(window->text_input_enabled());
  // Typed later, the text comes once.
  ASSERT_EQ(run("xdotool key --delay 20 space w"), 0);
  for (int i = 0; i < 100 && *typed != "hello w"; ++i) {
    platform->pump_pending();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(*typed, "hello w");
}

TEST(SdlEndToEndDeathTest, ALostXServerEndsTheProgramOnceWithItsReason) {
  if (!have("Xvfb")) GTEST_SKIP() << "needs Xvfb";
  // Other tests of this process may have started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing_support::PrivateDisplay display;
        SdlPlatformOptions options;
        options.use_portal = false;
        options.pool_threads = 2;
        auto created = SdlPlatform::create(options);
        if (!created.ok()) std::_Exit(2);
        auto platform = *created;
        auto window = platform->open_window({}, {});
        // The clipboard's own connection and thread lose the server as well.
        platform->write_clipboard(loom::platform::ClipboardItem::text("held"));
        display.kill_server();
        platform->run([] {});
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1), "lost the connection to the X server");
}

}  // namespace
}  // namespace loom_linux::platform
