// A text field in a real SDL window of an application: typed text and an
// input-method composition from SDL's events reach it through the input
// handler it registers while focused, and the input method's window is
// placed at its caret; text selected in it, by the pointer or by keys, is
// the display's primary selection, and a middle click pastes the primary
// selection at the pointer; the editing keys work as xdotool presses them.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <thread>
#include <vector>

#include "headless/actions.h"
#include "headless/components/text_area/text_area.h"
#include "headless/components/text_field/text_field.h"
#include "headless/xinit.h"
#include "loom-linux/tests/ibus_daemon.h"
#include "loom-linux/tests/keyboard_focus.h"
#include "loom/app/app.h"
#include "loom/components/div.h"
#include "sdl_test_platform.h"
#include "testing/private_display.h"

// Last: it brings Xlib's macros.
#include <SDL2/SDL_syswm.h>

namespace headless::tests {
namespace {

using components::text_input::OffsetRange;
using components::text_input::TextInputRenderer;

bool have(const char* program) { return std::system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0; }

// What a command printed.
std::string output_of(const std::string& command) {
  std::string out;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 256> buffer {};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  ::pclose(pipe);
  return out;
}

// The field ("ac", the cursor after "a") focused in a 300 × 100 window of
// an application on the SDL test platform; a text area of "ab\ncd" when
// `multi_line`.
struct FieldWindow {
  explicit FieldWindow(bool visible, bool multi_line = false) {
    // NOTE: Mesa's software driver keeps allocations of its own past the last
    // GL call and is unloaded at exit; kept loaded, its frames stay named and
    // the leak suppressions (loom-linux' list, linked in) match them.
    (void)dlopen("swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    (void)dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    auto created = create_sdl_test_platform();
    EXPECT_TRUE(created.ok()) << created.error().display_chain();
    platform = *created;
    cell = loom::app::AppCell::create(platform);
    weak.emplace(cell, platform->background_executor(), platform->foreground_executor());
    EXPECT_TRUE(weak->update([&](loom::app::App& app) {
                      headless::init(app);
                      input = components::text_field::new_text_input_renderer(app);
                      loom::window::WindowBuilder builder;
                      builder.is_visible = visible;
                      builder.window_bounds = loom::platform::WindowBounds {
                          loom::platform::WindowBoundsKind::Windowed,
                          {{loom::geometry::px(0), loom::geometry::px(0)},
                           {loom::geometry::px(300), loom::geometry::px(100)}}};
                      builder.build_root_view = [](loom::window::Window&,
                                                   loom::app::App&) -> loom::window::Window::Renderer { return {}; };
                      handle = app.open_window(std::move(builder)).value();
                    }).ok());
    EXPECT_TRUE(weak->update_window(handle, [&](loom::window::Window& w, loom::app::App&) {
                      sdl = dynamic_cast<loom_linux::platform::SdlWindow*>(w.platform_window());
                      w.set_root([this, multi_line](loom::window::Window&, loom::app::App&) {
                        if (multi_line) {
                          auto area = components::text_area::TextArea::new_at_caller();
                          area.field.renderer = input;
                          area.field.config.default_value = xstd::SharedString("ab\ncd");
                          return std::move(area).into_element();
                        }
                        auto field = components::text_field::TextField::new_at_caller();
                        field.renderer = input;
                        field.config.default_value = xstd::SharedString("ac");
                        return std::move(field).into_element();
                      });
                      w.request_redraw();
                    }).ok());
  }

  void focus_field() {
    sdl->request_frame(true);
    EXPECT_TRUE(weak->update_window(handle, [&](loom::window::Window& w, loom::app::App& app) {
                      auto& r = app.read_entity(input);
                      ASSERT_TRUE(r.focus_handle);
                      w.focus(*r.focus_handle, app);
                      app.update_entity(input, [](TextInputRenderer& r, loom::app::Context<TextInputRenderer>&) {
                        r.place_cursor(1);
                      });
                    }).ok());
    sdl->request_frame(true);
  }
  void type(const char* text) { send_text_input(*platform, *sdl, text); }
  void edit(const char* text, int start, int length) { send_text_editing(*platform, *sdl, text, start, length); }
  void state(const std::function<void(const TextInputRenderer&)>& f) {
    ASSERT_TRUE(weak->update([&](loom::app::App& app) { f(app.read_entity(input)); }).ok());
  }
  // The field's text once it holds `want` after `keys` (xdotool's names),
  // or what it holds after five seconds of reading the window's events.
  std::string text_after(const std::string& keys, const std::string& want) {
    EXPECT_EQ(std::system(("xdotool key --delay 20 " + keys).c_str()), 0);
    std::string text;
    for (int i = 0; i < 250 && text != want; ++i) {
      platform->pump_pending();
      state([&](const TextInputRenderer& r) { text = r.text(); });
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return text;
  }
  // What `command` prints once it prints `want`, the window's events read
  // meanwhile (it may ask this program for a selection), for five seconds at most.
  std::string output_when(const std::string& command, const std::string& want) {
    std::string out;
    for (int i = 0; i < 250 && out != want; ++i) {
      platform->pump_pending();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      out = output_of(command);
    }
    return out;
  }
  void finish() {
    (void)weak->update([&](loom::app::App& app) {
      app.update_entity(input, [](TextInputRenderer& r, loom::app::Context<TextInputRenderer>&) {
        r.cursor_state()->blink_task.reset();
      });
    });
    platform->run([&] { platform->quit(); });
  }

  std::shared_ptr<loom_linux::platform::SdlPlatform> platform;
  std::shared_ptr<loom::app::AppCell> cell;
  std::optional<loom::app::WeakApp> weak;
  loom::app::Entity<TextInputRenderer> input;
  loom::window::AnyWindowHandle handle;
  loom_linux::platform::SdlWindow* sdl = nullptr;
};

TEST(TextFieldSdlTest, TypedTextAndCompositionsReachTheFocusedField) {
  FieldWindow w(false);
  ASSERT_NE(w.sdl, nullptr);
  w.focus_field();
  w.type("b");
  w.state([](const TextInputRenderer& r) {
    EXPECT_EQ(r.text(), "abc");
    EXPECT_EQ(r.cursor(), 2u);
  });
  w.edit("\u304b", 1, 0);
  w.state([](const TextInputRenderer& r) {
    EXPECT_EQ(r.text(), "ab\u304bc");
    EXPECT_EQ(r.marked_range(), (OffsetRange {2, 5}));
    EXPECT_EQ(r.cursor(), 2u);
  });
  w.sdl->request_frame(true);
  w.type("\u304b");
  w.state([](const TextInputRenderer& r) {
    EXPECT_EQ(r.text(), "ab\u304bc");
    EXPECT_FALSE(r.marked_range());
    EXPECT_EQ(r.cursor(), 5u);
  });
  // A cancelled composition removes its marked text.
  w.edit("x", 1, 0);
  w.edit("", 0, 0);
  w.state([](const TextInputRenderer& r) { EXPECT_EQ(r.text(), "ab\u304bc"); });
  w.finish();
}

// The input method's candidate window is placed at the caret: after every
// frame the window gives SDL the rectangle of the focused field's caret, and
// a new one when the caret moves, by typing or by composing.
TEST(TextFieldSdlTest, TheInputMethodsWindowSitsAtTheCaretAndFollowsIt) {
  // The focus of a display is shared by every test on it: another test's
  // window shown meanwhile would take it.
  testing_support::PrivateDisplay display;
  FieldWindow w(true);
  ASSERT_NE(w.sdl, nullptr);
  ASSERT_TRUE(loom_linux::testing_focus::give_keyboard(*w.sdl));
  w.focus_field();
  // Where the caret of `offset` is drawn, in device pixels.
  auto caret_rect = [&](std::size_t offset) {
    std::optional<loom::geometry::Bounds<loom::geometry::DevicePixels>> out;
    w.state([&](const TextInputRenderer& r) {
      auto caret = r.position_of(offset, loom::text::Bias::Left);
      ASSERT_TRUE(caret);
      const loom::geometry::Bounds<loom::geometry::Pixels> logical {
          {loom::geometry::px(r.text_origin.x + r.scroll_offset.x + caret->point.x),
           loom::geometry::px(r.text_origin.y + r.scroll_offset.y + caret->point.y)},
          {loom::geometry::px(0), loom::geometry::px(caret->height)}};
      out = loom::geometry::to_device_pixels(logical, w.sdl->scale_factor());
    });
    return out;
  };
  auto cursor = [&] {
    std::size_t at = 0;
    w.state([&](const TextInputRenderer& r) { at = r.cursor(); });
    return at;
  };
  w.sdl->request_frame(true);
  const auto first = w.sdl->text_input_rect();
  ASSERT_TRUE(first);
  EXPECT_EQ(first, caret_rect(1));

  w.type("b");
  w.sdl->request_frame(true);
  ASSERT_EQ(cursor(), 2u);
  EXPECT_EQ(w.sdl->text_input_rect(), caret_rect(2));
  EXPECT_GT(w.sdl->text_input_rect()->origin.x.value, first->origin.x.value);

  // While composing, the window follows the composition's own cursor (in
  // characters from SDL): before "\u304b", then after it; the commit leaves
  // the caret there.
  w.edit("\u304b", 0, 0);
  w.sdl->request_frame(true);
  EXPECT_EQ(w.sdl->text_input_rect(), caret_rect(2));
  w.edit("\u304b", 1, 0);
  w.sdl->request_frame(true);
  EXPECT_EQ(w.sdl->text_input_rect(), caret_rect(5));
  w.type("\u304b");
  w.sdl->request_frame(true);
  ASSERT_EQ(cursor(), 5u);
  EXPECT_EQ(w.sdl->text_input_rect(), caret_rect(5));
  w.finish();
}

TEST(TextFieldSdlTest, SelectedTextIsThePrimarySelectionAndAMiddleClickPastesItAtThePointer) {
  testing_support::PrivateDisplay display;
  if (!display.ok() || !have("xclip") || !have("xdotool")) GTEST_SKIP() << "needs Xvfb, xclip and xdotool";
  FieldWindow w(true);
  ASSERT_NE(w.sdl, nullptr);
  ASSERT_TRUE(loom_linux::testing_focus::give_keyboard(*w.sdl));
  w.focus_field();
  ASSERT_TRUE(w.weak->update_window(w.handle, [](loom::window::Window& window, loom::app::App& app) {
                      EXPECT_TRUE(window.dispatch_action(headless::text_input::SelectAll {}, app));
                    }).ok());
  EXPECT_EQ(output_of("xclip -o -selection primary"), "ac");

  // Another program's selection goes in where the middle button is pressed:
  // past the text's end, so after it.
  ASSERT_EQ(std::system("printf 'x\\ny' | xclip -i -selection primary"), 0);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GetWindowFromID(w.sdl->sdl_id()), &info));
  const std::string id = std::to_string(info.info.x11.window);
  ASSERT_EQ(std::system(("xdotool mousemove --window " + id + " 250 12 click 2").c_str()), 0);
  std::string text;
  for (int i = 0; i < 500 && text != "acx y"; ++i) {
    w.platform->pump_pending();
    w.state([&](const TextInputRenderer& r) { text = r.text(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(text, "acx y");
  w.finish();
}

// Every selection the keyboard makes is the primary selection, as a
// drag's is: what another program pastes by a middle click.
TEST(TextFieldSdlTest, TextSelectedByKeysIsThePrimarySelection) {
  testing_support::PrivateDisplay display;
  if (!display.ok() || !have("xclip") || !have("xdotool") || !have("setxkbmap")) {
    GTEST_SKIP() << "needs Xvfb, xclip, xdotool and setxkbmap";
  }
  ASSERT_EQ(std::system("setxkbmap us"), 0);
  struct Case {
    bool multi_line;
    const char* keys;  // from the end of the text
    const char* primary;
  };
  const Case cases[] = {
      {false, "shift+Left", "c"},
      {false, "shift+Home", "ac"},
      {false, "ctrl+shift+Left", "ac"},
      {false, "Left shift+Right", "c"},
      {false, "ctrl+a", "ac"},
      {true, "shift+Left", "d"},
      {true, "shift+Up", "\ncd"},
      {true, "ctrl+Home shift+Down", "ab\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.multi_line ? "area: " : "field: ") + c.keys);
    FieldWindow w(true, c.multi_line);
    ASSERT_NE(w.sdl, nullptr);
    ASSERT_TRUE(loom_linux::testing_focus::give_keyboard(*w.sdl));
    w.focus_field();
    // Another program's selection first: the keys must take it back.
    ASSERT_EQ(std::system("printf other | xclip -i -selection primary"), 0);
    ASSERT_EQ(std::system((std::string("xdotool key --delay 20 End ") + c.keys).c_str()), 0);
    EXPECT_EQ(w.output_when("xclip -o -selection primary 2>/dev/null", c.primary), c.primary);
    w.finish();
  }
}

// The keys of the X11 tradition in a text input: ctrl+Insert copies,
// shift+Insert pastes, ctrl+shift+z redoes what ctrl+z undid.
TEST(TextFieldSdlTest, InsertKeysCopyAndPasteAndCtrlShiftZRedoes) {
  testing_support::PrivateDisplay display;
  if (!display.ok() || !have("xclip") || !have("xdotool") || !have("setxkbmap")) {
    GTEST_SKIP() << "needs Xvfb, xclip, xdotool and setxkbmap";
  }
  ASSERT_EQ(std::system("setxkbmap us"), 0);
  FieldWindow w(true);
  ASSERT_NE(w.sdl, nullptr);
  ASSERT_TRUE(loom_linux::testing_focus::give_keyboard(*w.sdl));
  w.focus_field();
  ASSERT_EQ(std::system("printf other | xclip -i -selection clipboard"), 0);
  EXPECT_EQ(w.text_after("End shift+Left ctrl+Insert", "ac"), "ac");
  EXPECT_EQ(w.output_when("xclip -o -selection clipboard 2>/dev/null", "c"), "c");
  EXPECT_EQ(w.text_after("End shift+Insert", "acc"), "acc");
  EXPECT_EQ(w.text_after("ctrl+z", "ac"), "ac");
  EXPECT_EQ(w.text_after("ctrl+shift+z", "acc"), "acc");
  // From another program's copy, too.
  ASSERT_EQ(std::system("printf x | xclip -i -selection clipboard"), 0);
  EXPECT_EQ(w.text_after("Home shift+Insert", "xacc"), "xacc");
  w.finish();
}

// With an input method running, the keys it does not turn into text still
// do what they do: backspace, delete and the arrows, whether the input
// method leaves them to the window (m17n does, also while it composes, once
// it has committed), or takes them and hands them back (engines do that
// with keys they have no use for).
TEST(TextFieldSdlTest, EditingKeysWorkThroughAnInputMethod) {
  testing_support::PrivateDisplay display;
  if (!display.ok() || !have("xdotool") || !have("setxkbmap")) GTEST_SKIP() << "needs Xvfb, xdotool and setxkbmap";
  ASSERT_EQ(std::system("setxkbmap us"), 0);
  struct Step {
    const char* keys;
    const char* text;
  };
  // Both engines compose an apostrophe: backspace takes it back, and a key
  // after it commits it and then moves or deletes.
  const std::vector<Step> steps = {
      {"End a b c", "acabc"},
      {"BackSpace", "acab"},
      {"Left Left x", "acxab"},
      {"Home Delete", "cxab"},
      {"End shift+Left BackSpace", "cxa"},
      {"apostrophe BackSpace", "cxa"},
      {"apostrophe Left y", "cxay'"},
      {"Home apostrophe Delete", "'xay'"},
  };
  for (const char* engine : {loom_linux::testing_ibus::kLatinPrefixEngine, loom_linux::testing_ibus::kForwardingEngine}) {
    SCOPED_TRACE(engine);
    loom_linux::testing_ibus::IbusDaemon ibus(engine);
    if (!ibus.started) GTEST_SKIP() << "needs ibus-daemon, its m17n engine latn-pre and the ibus package's Python bindings";
    FieldWindow w(true);
    ASSERT_NE(w.sdl, nullptr);
    ASSERT_TRUE(w.platform->shared()->input_method) << "the platform found no input method";
    ASSERT_TRUE(loom_linux::testing_focus::give_keyboard(*w.sdl));
    w.focus_field();
    for (const Step& step : steps) EXPECT_EQ(w.text_after(step.keys, step.text), step.text) << step.keys;
    w.finish();
  }
}

// Select all, copy, cut, paste and undo by their keys on a Russian layout,
// whose letter keys give Cyrillic: the bindings match the keys' Latin letters.
TEST(TextFieldSdlTest, EditingChordsWorkOnALayoutOfAnotherScript) {
  testing_support::PrivateDisplay display;
  if (!display.ok() || !have("xclip") || !have("xdotool") || !have("setxkbmap")) {
    GTEST_SKIP() << "needs Xvfb, xclip, xdotool and setxkbmap";
  }
  ASSERT_EQ(std::system("setxkbmap ru"), 0);
  FieldWindow w(true);
  ASSERT_NE(w.sdl, nullptr);
  ASSERT_TRUE(loom_linux::testing_focus::give_keyboard(*w.sdl));
  w.focus_field();
  // Keycodes: a 38, c 54, x 53, v 55, z 52.
  EXPECT_EQ(w.text_after("ctrl+38 ctrl+54", "ac"), "ac");
  EXPECT_EQ(output_of("xclip -o -selection clipboard"), "ac");
  EXPECT_EQ(w.text_after("ctrl+53", ""), "");
  EXPECT_EQ(w.text_after("ctrl+55 ctrl+55", "acac"), "acac");
  EXPECT_EQ(w.text_after("ctrl+52", "ac"), "ac");
  w.finish();
  (void)std::system("setxkbmap us");
}

}  // namespace
}  // namespace headless::tests
