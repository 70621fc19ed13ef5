// Typing into a real window from outside, as a person or a tool would:
// chords on three layouts, a composition through a running IBus daemon,
// and characters that a tool types through a keycode it remaps for them.
// The loop reads nothing while the keys go in, as in a long frame: every
// key arrives in one read.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "loom-linux/platform/ibus_input.h"
#include "loom-linux/tests/ibus_daemon.h"
#include "loom-linux/tests/keyboard_focus.h"
#include "loom-testing/test_window.h"
#include "testing/private_display.h"
// driven_window.h brings SDL_syswm and Xlib's macros: this file is compiled on its own.
#include "loom-linux/tests/driven_window.h"

namespace loom_linux::platform {
namespace {

using namespace testing_driven;

// A window whose keys no binding takes, with a focused input that takes text.
struct TypingWindow {
  DrivenWindow driven;
  std::shared_ptr<std::string> typed = std::make_shared<std::string>();

  bool ready() {
    if (!driven.window) return false;
    driven.window->set_input_handler(std::make_unique<loom_testing::TestInputHandler>(typed));
    if (!testing_focus::give_keyboard(*driven.window)) return false;
    driven.window->on_request_frame([](bool, bool) {});
    driven.window->request_frame(false);
    return driven.window->text_input_enabled();
  }
  // Reads the queued events until the input holds `want`, for at most ten seconds.
  bool wait_for(const std::string& want) {
    for (int i = 0; i < 500 && *typed != want; ++i) {
      driven.platform->pump_pending();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return *typed == want;
  }
};

// Keys by their keycodes, the same places on every layout: 1 (10), 2, 0,
// period (60), comma, semicolon, equal, minus, slash, apostrophe, the
// brackets, x (53), b, a (38), n.
constexpr const char* kChords =
    "ctrl+10 ctrl+11 ctrl+19 ctrl+60 ctrl+59 ctrl+47 ctrl+21 ctrl+20 ctrl+61 ctrl+48 ctrl+34 ctrl+35 "
    "alt+53 alt+56 alt+38 alt+10 alt+60 alt+47 super+53 super+57 super+38 super+10 ctrl+shift+10 alt+shift+38";

TEST(SdlTyping, ChordsTypeNothingOnEveryLayoutWhileTheirKeysAloneAndAltGrType) {
  // The layout and the focus of a display are shared by every test on it.
  testing_support::PrivateDisplay display;
  if (!display.ok() || !have("xdotool") || !have("setxkbmap")) GTEST_SKIP() << "needs Xvfb, xdotool and setxkbmap";
  struct Layout {
    const char* name;
    const char* after;  // keys pressed after the chords
    const char* typed;
  };
  const Layout layouts[] = {
      {"us", "53 10 60", "x1."},
      {"ru", "53 10 60", "\xd1\x87" "1" "\xd1\x8e"},
      {"de", "53 10 60 ISO_Level3_Shift+24", "x1.@"},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    ASSERT_EQ(run(std::string("setxkbmap ") + layout.name), 0);
    TypingWindow w;
    ASSERT_TRUE(w.ready()) << w.driven.error;
    ASSERT_EQ(run(std::string("xdotool key --delay 10 ") + kChords + " " + layout.after), 0);
    EXPECT_TRUE(w.wait_for(layout.typed)) << *w.typed;
  }
  run("setxkbmap us");
}

TEST(SdlTyping, CharactersTypedThroughAKeycodeRemappedForThemArriveWhole) {
  testing_support::PrivateDisplay display;
  if (!display.ok() || !have("xdotool") || !have("setxkbmap")) GTEST_SKIP() << "needs Xvfb, xdotool and setxkbmap";
  ASSERT_EQ(run("setxkbmap us"), 0);
  TypingWindow w;
  ASSERT_TRUE(w.ready()) << w.driven.error;
  // xdotool maps each character missing from the layout onto a spare
  // keycode, presses it, and maps it back before the key is let go. Each
  // layout is set while the window is open; the tool's first press after
  // the first change also makes the server announce a new keymap (its
  // keyboard device becomes the one the core keyboard follows).
  const std::string text = "a\xF0\x9F\x98\x80\xC3\xA9\xF0\x9F\x8E\x89" "b";
  for (const char* layout : {"ru", "us"}) {
    SCOPED_TRACE(layout);
    ASSERT_EQ(run(std::string("setxkbmap ") + layout), 0);
    w.typed->clear();
    ASSERT_EQ(run("xdotool type --delay 80 '" + text + "'"), 0);
    EXPECT_TRUE(w.wait_for(text)) << *w.typed;
  }
}

// The same, with the loop reading each key as it comes: it can read a
// press before the remap made for it has been noted.
TEST(SdlTyping, CharactersTypedThroughAKeycodeRemappedForThemArriveWholeWhileTheLoopReadsEveryKey) {
  testing_support::PrivateDisplay display;
  if (!display.ok() || !have("xdotool") || !have("setxkbmap")) GTEST_SKIP() << "needs Xvfb, xdotool and setxkbmap";
  ASSERT_EQ(run("setxkbmap us"), 0);
  TypingWindow w;
  ASSERT_TRUE(w.ready()) << w.driven.error;
  // A plain letter first: the tool's first press moves the core keyboard
  // to its device, and the burst of new keymaps it makes the server send
  // can delay a remap's notice past the tool's mapping back. For the same
  // reason on a loaded machine the keys go at the pace of a person.
  std::string text = "a";
  for (int i = 0; i < 12; ++i) text += "\xC3\xA9x\xC3\xBC\xC3\x9F";  // éxüß
  std::atomic<bool> typed { false };
  std::thread tool([&] {
    EXPECT_EQ(run("xdotool type --delay 80 '" + text + "'"), 0);
    typed = true;
  });
  while (!typed) {
    w.driven.platform->pump_pending();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  tool.join();
  EXPECT_TRUE(w.wait_for(text)) << *w.typed;
}

TEST(SdlTyping, TextComposedThroughIbusKeepsItsPlaceAmongTheKeysAroundIt) {
  testing_support::PrivateDisplay display;
  if (!display.ok() || !have("xdotool") || !have("setxkbmap")) GTEST_SKIP() << "needs Xvfb, xdotool and setxkbmap";
  ASSERT_EQ(run("setxkbmap us"), 0);
  testing_ibus::IbusDaemon ibus;
  if (!ibus.started) GTEST_SKIP() << "needs ibus-daemon with the m17n engine latn-pre";
  TypingWindow w;
  ASSERT_TRUE(w.ready()) << w.driven.error;
  ASSERT_TRUE(w.driven.platform->shared()->input_method) << "the platform found no input method";
  ASSERT_EQ(run("xdotool type --delay 30 \"caf'e x\""), 0);
  EXPECT_TRUE(w.wait_for("caf\xC3\xA9 x")) << *w.typed;
  // Typed later, one key at a time, the same.
  ASSERT_EQ(run("xdotool type --delay 120 \" 'a\""), 0);
  EXPECT_TRUE(w.wait_for("caf\xC3\xA9 x \xC3\xA1")) << *w.typed;
}

}  // namespace
}  // namespace loom_linux::platform
