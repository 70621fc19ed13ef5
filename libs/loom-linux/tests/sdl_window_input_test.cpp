/*
 * Feeds hand-built SDL events to a real SdlPlatform window and checks which input events, typed
 * text and composition calls come out. The window tests build an InputFixture, whose helpers fill
 * in an SDL_Event, address it to the window and pass it to handle_event; the result is read
 * straight afterwards, with no event loop in between. Key, mouse and drop input lands in the
 * recorded events, while text goes to the input handler, so a test that expects text must install
 * one first. The handler shares its typed string and composition state with the fixture, which
 * lets a test both read and steer it. Text-input switching and the caret rectangle are driven by
 * requesting frames by hand. The last two tests call the key and cursor mapping functions
 * directly, without a window.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "loom-testing/test_window.h"
#include "loom-linux/platform/sdl_keys.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"
#include "loom-linux/tests/keyboard_focus.h"
#include "testing/private_display.h"

namespace loom_linux::platform {
namespace {

using namespace loom::window;

// A window of a test platform whose input events are recorded; events go
// in through the platform's own dispatch.
struct InputFixture {
  // Opens one hidden window on a platform of its own, with the portal off and the keyboard layout
  // given by the test instead of taken from the desktop. The checks here are EXPECT because
  // gtest's ASSERT macros return from the function and cannot be used in a constructor.
  explicit InputFixture(std::string layout = "us") {
    SdlPlatformOptions options;
    options.frame_interval = std::chrono::milliseconds(0);
    options.use_portal = false;
    options.pool_threads = 2;
    options.keyboard_layout = std::move(layout);
    auto created = SdlPlatform::create(std::move(options));
    EXPECT_TRUE(created.ok()) << created.error().display_chain();
    platform = *created;
    loom::platform::WindowParams params;
    params.show = false;
    auto opened = platform->open_window({}, params);
    EXPECT_TRUE(opened.ok()) << opened.error().display_chain();
    owned = std::move(*opened);
    window = dynamic_cast<SdlWindow*>(owned.get());
    // The callback captures this, so a fixture must stay at the address where it was built. It
    // records before it answers and reads propagate anew on each event, so a test can change the
    // answer between two keys and still see both recorded.
    window->on_input([this](const PlatformInput& input) {
      events.push_back(input);
      return DispatchEventResult {propagate, false};
    });
  }

  // Builds an event of the given type addressed to this window; the caller fills in the rest and
  // dispatches it.
  SDL_Event event(Uint32 type) const {
    SDL_Event e {};
    e.type = type;
    // SDL_Event is a union whose members keep windowID in different places, so the ID has to be
    // written through the member that belongs to the type. The default branch serves the drop
    // events; a new kind of event needs its own case, or its ID is written as if it were a drop.
    switch (type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: e.button.windowID = window->sdl_id(); break;
      case SDL_MOUSEWHEEL: e.wheel.windowID = window->sdl_id(); break;
      case SDL_MOUSEMOTION: e.motion.windowID = window->sdl_id(); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: e.key.windowID = window->sdl_id(); break;
      case SDL_TEXTINPUT: e.text.windowID = window->sdl_id(); break;
      case SDL_TEXTEDITING: e.edit.windowID = window->sdl_id(); break;
      default: e.drop.windowID = window->sdl_id(); break;
    }
    return e;
  }
  void button(Uint32 type, Uint8 which, Sint32 x, Sint32 y) {
    SDL_Event e = event(type);
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    platform->handle_event(e);
  }
  // Fills in the scancode and modifier state but no SDL keycode, so the keystroke a test expects
  // has to come from the scancode and the platform's layout. The modifier state is taken from mod
  // alone: passing KMOD_LSHIFT does not send a Shift key-down first.
  void key(Uint32 type, SDL_Scancode scancode, Uint16 mod, Uint8 repeat = 0) {
    SDL_Event e = event(type);
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    platform->handle_event(e);
  }
  void text(const char* typed) {
    SDL_Event e = event(SDL_TEXTINPUT);
    // SDL2's text array holds 32 bytes, so at most 31 are copied. A longer text would be cut
    // there, possibly in the middle of a UTF-8 sequence.
    std::strncpy(e.text.text, typed, sizeof e.text.text - 1);
    platform->handle_event(e);
  }
  // Sends the input method's uncommitted text. The start is the cursor counted in characters, not
  // bytes: after one four-byte character it is 1.
  void editing(const char* composed, Sint32 start) {
    SDL_Event e = event(SDL_TEXTEDITING);
    std::strncpy(e.edit.text, composed, sizeof e.edit.text - 1);
    e.edit.start = start;
    platform->handle_event(e);
  }
  // Installs a fresh input handler that writes into the fixture's own typed and composition
  // objects. Replacing the handler therefore keeps what was typed so far, and a test that calls
  // this twice goes on comparing the accumulated text.
  void handler(bool accepts = true) {
    window->set_input_handler(std::make_unique<loom_testing::TestInputHandler>(typed, accepts, composition));
  }

  // Declared before the window so that it is destroyed after it: members go in reverse order, and
  // the window must not outlive the fixture's hold on its platform.
  std::shared_ptr<SdlPlatform> platform;
  std::unique_ptr<loom::platform::PlatformWindow> owned;
  // The same window as owned, seen as its concrete type and not owning it. It dangles once owned
  // is reset, so nothing may go through it after a test has closed the window.
  SdlWindow* window { nullptr };
  std::vector<PlatformInput> events;
  // What the input callback answers. False plays the part of a key binding that took the event,
  // which keeps the key from typing.
  bool propagate { true };
  std::shared_ptr<std::string> typed { std::make_shared<std::string>() };
  std::shared_ptr<loom_testing::TestComposition> composition { std::make_shared<loom_testing::TestComposition>() };
};

// The seven events keep the order sent: indexes 0 to 3 are two left clicks one pixel apart,
// counted 1 and 2, with each release repeating its press's count. The right press at 4 starts
// again at 1, and so does the left press at 5, although it is on the same spot as the earlier left
// click, because the right button came between. The press at 6 is 19 pixels away and also counts
// 1.
TEST(SdlWindowInput, ClicksCountWithinTheDoubleClickAreaAndRestartOnAnotherButton) {
  InputFixture f;
  f.button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10);
  f.button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 10);
  f.button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 11, 10);  // one pixel away
  f.button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 11, 10);
  f.button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 11, 10);
  f.button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 11, 10);
  f.button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 10);  // outside the 4 px tolerance
  ASSERT_EQ(f.events.size(), 7u);
  const auto down = [&](std::size_t i) { return std::get<MouseDownEvent>(f.events[i]); };
  EXPECT_EQ(down(0).click_count, 1u);
  EXPECT_EQ(down(0).button, MouseButton::Left);
  EXPECT_EQ(down(0).position, (Point<Pixels> {Pixels(10), Pixels(10)}));
  EXPECT_EQ(std::get<MouseUpEvent>(f.events[1]).click_count, 1u);
  EXPECT_EQ(down(2).click_count, 2u);
  EXPECT_EQ(std::get<MouseUpEvent>(f.events[3]).click_count, 2u);
  EXPECT_EQ(down(4).button, MouseButton::Right);
  EXPECT_EQ(down(4).click_count, 1u);
  EXPECT_EQ(down(5).click_count, 1u);
  EXPECT_EQ(down(6).click_count, 1u);
}

TEST(SdlWindowInput, MovesReportThePressedButtonAndWheelsScrollLines) {
  InputFixture f;
  SDL_Event move = f.event(SDL_MOUSEMOTION);
  move.motion.x = 5;
  move.motion.y = 6;
  // Two buttons are held but the move event has room for one; with right and middle down, right is
  // reported.
  move.motion.state = SDL_BUTTON_RMASK | SDL_BUTTON_MMASK;
  f.platform->handle_event(move);
  SDL_Event wheel = f.event(SDL_MOUSEWHEEL);
  // The precise field alone is set, so the expected three lines per notch must be computed from
  // it: 1 becomes 3.
  wheel.wheel.preciseY = 1;
  f.platform->handle_event(wheel);
  ASSERT_EQ(f.events.size(), 2u);
  const auto& moved = std::get<MouseMoveEvent>(f.events[0]);
  EXPECT_EQ(moved.pressed_button, MouseButton::Right);
  EXPECT_EQ(moved.position, (Point<Pixels> {Pixels(5), Pixels(6)}));
  const auto& scrolled = std::get<ScrollWheelEvent>(f.events[1]);
  EXPECT_EQ(scrolled.delta.kind, ScrollDelta::Kind::Lines);
  EXPECT_EQ(scrolled.delta.x, 0);
  EXPECT_EQ(scrolled.delta.y, 3);
  EXPECT_EQ(scrolled.touch_phase, TouchPhase::Moved);
  // No enter event was sent, so pointer input by itself has to mark the window as hovered.
  EXPECT_TRUE(f.window->is_hovered());
}

TEST(SdlWindowInput, FilesDropEnterThenSubmitOnce) {
  InputFixture f;
  f.platform->handle_event(f.event(SDL_DROPBEGIN));
  for (const char* path : {"/tmp/a b.txt", "/tmp/c.png"}) {
    SDL_Event file = f.event(SDL_DROPFILE);
    // SDL2 hands the receiver a string that it must release with SDL_free, so the path has to come
    // from SDL's allocator; a literal or a std::string's buffer would break that contract.
    file.drop.file = SDL_strdup(path);
    f.platform->handle_event(file);
  }
  // Dropped text in the middle of a file drop must neither add a path nor raise an event of its
  // own; the two paths and the two events below prove both.
  SDL_Event text = f.event(SDL_DROPTEXT);
  text.drop.file = SDL_strdup("not a file");
  f.platform->handle_event(text);
  f.platform->handle_event(f.event(SDL_DROPCOMPLETE));
  f.platform->handle_event(f.event(SDL_DROPCOMPLETE));  // nothing pending: no event
  ASSERT_EQ(f.events.size(), 2u);
  const auto& entered = std::get<FileDropEvent>(f.events[0]);
  const auto* paths = std::get_if<FileDropEvent::Entered>(&entered.kind);
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->paths.paths, (std::vector<std::filesystem::path> {"/tmp/a b.txt", "/tmp/c.png"}));
  EXPECT_TRUE(std::holds_alternative<FileDropEvent::Submit>(std::get<FileDropEvent>(f.events[1]).kind));
}

TEST(SdlWindowInput, AWindowClosedByItsOwnInputCallbackIsNotTouchedAfterwards) {
  // Under ASan a touch of the freed window fails the test.
  struct Case {
    const char* name;
    std::function<void(InputFixture&)> send;
  };
  const std::vector<Case> cases = {
      {"click", [](InputFixture& f) { f.button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5); }},
      {"release", [](InputFixture& f) { f.button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5); }},
      {"file drop", [](InputFixture& f) {
         f.platform->handle_event(f.event(SDL_DROPBEGIN));
         SDL_Event file = f.event(SDL_DROPFILE);
         file.drop.file = SDL_strdup("/tmp/a.txt");
         f.platform->handle_event(file);
         f.platform->handle_event(f.event(SDL_DROPCOMPLETE));
       }},
  };
  for (const auto& c : cases) {
    InputFixture f;
    int calls = 0;
    // Replaces the fixture's recorder, so calls is the record here. The count is raised before the
    // reset because destroying the window may destroy this closure too, and nothing captured
    // should be used after that. For the file drop, one call means that the Submit which normally
    // follows Entered is not delivered once the window is gone.
    f.window->on_input([&](const PlatformInput&) {
      ++calls;
      f.owned.reset();
      return DispatchEventResult {false, false};
    });
    c.send(f);
    EXPECT_EQ(calls, 1) << c.name;
    EXPECT_FALSE(f.owned) << c.name;
  }
}

TEST(SdlWindowInput, AWindowClosedByItsCloseOrResizeCallbackIsNotTouchedAfterwards) {
  // Builds its event by hand because the fixture's event() would write the ID into the drop
  // member, not into window.
  const auto window_event = [](InputFixture& f, Uint8 which) {
    SDL_Event e {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = f.window->sdl_id();
    e.window.event = which;
    f.platform->handle_event(e);
  };
  {
    InputFixture f;
    // The window is already destroyed when true, the permission to close, is returned, so the
    // platform may not act on that answer through the old window.
    f.window->on_should_close([&] {
      f.owned.reset();
      return true;
    });
    window_event(f, SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(f.owned);
  }
  {
    InputFixture f;
    f.window->on_resize([&] { f.owned.reset(); });
    window_event(f, SDL_WINDOWEVENT_SIZE_CHANGED);
    EXPECT_FALSE(f.owned);
  }
}

// Six key events give three reports. The repeated Control presses change nothing and stay silent,
// as does the Caps Lock release, since the lock is still on in its modifier state. Modifier keys
// raise no key-down events of their own, or the count would be higher.
TEST(SdlWindowInput, AHeldModifierReportsOneChangeAndItsReleaseAnother) {
  InputFixture f;
  f.key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
  f.key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL, 1);
  f.key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL, 1);
  f.key(SDL_KEYUP, SDL_SCANCODE_LCTRL, KMOD_NONE);
  f.key(SDL_KEYDOWN, SDL_SCANCODE_CAPSLOCK, KMOD_CAPS);
  f.key(SDL_KEYUP, SDL_SCANCODE_CAPSLOCK, KMOD_CAPS);
  ASSERT_EQ(f.events.size(), 3u);
  EXPECT_TRUE(std::get<ModifiersChangedEvent>(f.events[0]).modifiers.control);
  EXPECT_FALSE(std::get<ModifiersChangedEvent>(f.events[1]).modifiers.control);
  EXPECT_TRUE(std::get<ModifiersChangedEvent>(f.events[2]).capslock);
}

TEST(SdlWindowInput, KeysBecomeKeystrokesOfTheLayout) {
  InputFixture f("de");
  // The key stays "q", for matching bindings, while the character the layout makes of it, "@", is
  // carried apart in key_char. The preference for character input tells the two readings apart.
  f.key(SDL_KEYDOWN, SDL_SCANCODE_Q, KMOD_RALT);  // AltGr+Q, as SDL reports it
  // Shift is used up in turning 1 into "!", so it is cleared from the modifiers; a binding is
  // matched against "!" and not against Shift with "!". The repeat flag of 1 becomes is_held.
  f.key(SDL_KEYDOWN, SDL_SCANCODE_1, KMOD_LSHIFT, 1);
  f.key(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_NONE);
  ASSERT_EQ(f.events.size(), 3u);
  const auto& q = std::get<KeyDownEvent>(f.events[0]);
  EXPECT_EQ(q.keystroke.key, "q");
  EXPECT_EQ(q.keystroke.key_char, "@");
  EXPECT_TRUE(q.prefer_character_input);
  EXPECT_FALSE(q.is_held);
  const auto& bang = std::get<KeyDownEvent>(f.events[1]);
  EXPECT_EQ(bang.keystroke.key, "!");
  EXPECT_FALSE(bang.keystroke.modifiers.shift);
  EXPECT_TRUE(bang.is_held);
  EXPECT_EQ(std::get<KeyUpEvent>(f.events[2]).keystroke.key, "enter");
  EXPECT_EQ(f.platform->keyboard_layout(), (loom::platform::KeyboardLayout {"de", "German"}));
}

// Keys type their text through the layout (and its compose table); a key
// a binding took types nothing; SDL's own text events lose control
// characters.
TEST(SdlWindowInput, UnhandledKeysTypeTheirLayoutsTextAndHandledOnesNothing) {
  struct Case {
    const char* layout;
    std::vector<std::pair<SDL_Scancode, Uint16>> keys;
    const char* typed;
  };
  // Return and Tab type nothing, which is why the second row gives just "A". On the German layout
  // the Z key gives y, and the apostrophe key gives the two UTF-8 bytes of ä. The keys of a row go
  // to one window in order, as the dead-key row needs its first key remembered until the second.
  const Case cases[] = {
      {"us", {{SDL_SCANCODE_A, KMOD_NONE}, {SDL_SCANCODE_1, KMOD_LSHIFT}, {SDL_SCANCODE_SPACE, KMOD_NONE}}, "a! "},
      {"us", {{SDL_SCANCODE_A, KMOD_CAPS}, {SDL_SCANCODE_RETURN, KMOD_NONE}, {SDL_SCANCODE_TAB, KMOD_NONE}}, "A"},
      {"de", {{SDL_SCANCODE_Z, KMOD_NONE}, {SDL_SCANCODE_Q, KMOD_RALT}, {SDL_SCANCODE_APOSTROPHE, KMOD_NONE}}, "y@\xc3\xa4"},
      // The dead acute, then e: one composed character.
      {"de", {{SDL_SCANCODE_EQUALS, KMOD_NONE}, {SDL_SCANCODE_E, KMOD_NONE}}, "\xc3\xa9"},
      {"ru", {{SDL_SCANCODE_F, KMOD_NONE}, {SDL_SCANCODE_F, KMOD_LSHIFT}}, "\xd0\xb0\xd0\x90"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    InputFixture f(c.layout);
    f.handler();
    for (auto [scancode, mod] : c.keys) f.key(SDL_KEYDOWN, scancode, mod);
    EXPECT_EQ(*f.typed, c.typed);
  }
  InputFixture f;
  f.handler();
  f.propagate = false;
  f.key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE);  // taken by a key binding
  f.propagate = true;
  f.key(SDL_KEYDOWN, SDL_SCANCODE_B, KMOD_NONE);
  // DEL and backspace are stripped and the c is kept. With the b typed by the key before it, and
  // nothing from the A that was taken, the total is "bc".
  f.text("c\x7f\x08");
  f.text("\xc2\x85");  // a C1 control alone
  EXPECT_EQ(*f.typed, "bc");
  // An input that takes no text gets none.
  f.handler(false);
  f.key(SDL_KEYDOWN, SDL_SCANCODE_D, KMOD_NONE);
  EXPECT_EQ(*f.typed, "bc");
}

// A chord with Control, Alt or Super types nothing, bound or not, on every
// layout; AltGr is no such modifier.
TEST(SdlWindowInput, AChordNeverTypes) {
  struct Chord {
    SDL_Scancode key;
    Uint16 mod;
  };
  const Chord chords[] = {
      {SDL_SCANCODE_1, KMOD_LCTRL},      {SDL_SCANCODE_2, KMOD_LCTRL},         {SDL_SCANCODE_0, KMOD_LCTRL},
      {SDL_SCANCODE_PERIOD, KMOD_LCTRL}, {SDL_SCANCODE_COMMA, KMOD_LCTRL},     {SDL_SCANCODE_SEMICOLON, KMOD_LCTRL},
      {SDL_SCANCODE_EQUALS, KMOD_LCTRL}, {SDL_SCANCODE_MINUS, KMOD_LCTRL},     {SDL_SCANCODE_SLASH, KMOD_LCTRL},
      {SDL_SCANCODE_APOSTROPHE, KMOD_LCTRL}, {SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL}, {SDL_SCANCODE_RIGHTBRACKET, KMOD_LCTRL},
      {SDL_SCANCODE_X, KMOD_LALT},       {SDL_SCANCODE_B, KMOD_LALT},          {SDL_SCANCODE_A, KMOD_LALT},
      {SDL_SCANCODE_1, KMOD_LALT},       {SDL_SCANCODE_PERIOD, KMOD_LALT},     {SDL_SCANCODE_SEMICOLON, KMOD_LALT},
      {SDL_SCANCODE_X, KMOD_LGUI},       {SDL_SCANCODE_N, KMOD_LGUI},          {SDL_SCANCODE_A, KMOD_LGUI},
      {SDL_SCANCODE_1, KMOD_LGUI},       {SDL_SCANCODE_1, KMOD_LCTRL | KMOD_LSHIFT}, {SDL_SCANCODE_A, KMOD_LALT | KMOD_LSHIFT},
  };
  // Fails the build when a row is added or lost without a decision, since the event count below
  // follows the table's size and would not notice.
  static_assert(std::size(chords) == 24);
  for (const char* layout : {"us", "ru", "de"}) {
    SCOPED_TRACE(layout);
    InputFixture f(layout);
    f.handler();
    for (const Chord& chord : chords) f.key(SDL_KEYDOWN, chord.key, chord.mod);
    EXPECT_EQ(*f.typed, "");
    // No modifier key is pressed by itself, so no modifier change adds to the count: 24 chords
    // give 24 events.
    EXPECT_EQ(f.events.size(), std::size(chords));  // each still reaches the bindings
  }
}

// A key a typing tool lends a keycode for one press (see KeycodeRemaps) is
// read from its X event: a chord on it is its remapped keysym's, whatever
// the layout or SDL's keymap says of that keycode by its key-down.
TEST(SdlWindowInput, AChordOnARemappedKeyIsTheChordOfItsRemappedKeysym) {
  // The modifier bits of an X event's state field: Shift is 1, Control 4 and Alt (Mod1) 8. They
  // are not SDL's KMOD values, which the key-down below uses.
  constexpr std::uint32_t kShift = 1u << 0, kControl = 1u << 2, kAlt = 1u << 3;
  InputFixture f("ru");
  f.handler();
  // Keycode 8 has no scancode of SDL's: no key-down follows.
  f.window->type_remapped_key(8, kControl, {0x61, 0x41});  // a, A
  // There is no shifted keysym here, so the first one serves and Shift stays in the chord, giving
  // Control and Shift with "enter".
  f.window->type_remapped_key(8, kControl | kShift, {0xff0d, 0});  // Return
  // On a keycode SDL knows, its own key-down after goes no further.
  f.window->type_remapped_key(53, kAlt | kShift, {0x78, 0x58});  // x, X
  f.key(SDL_KEYDOWN, SDL_SCANCODE_X, KMOD_LALT | KMOD_LSHIFT);
  // Without a chord modifier the key types its character.
  f.window->type_remapped_key(8, kShift, {0xe9, 0xc9});  // é, É
  // Three chords give three events. The SDL key-down for keycode 53 adds none, and É shows up in
  // the typed text without a recorded event.
  ASSERT_EQ(f.events.size(), 3u);
  const auto& select_all = std::get<KeyDownEvent>(f.events[0]).keystroke;
  EXPECT_EQ(select_all.key, "a");
  EXPECT_TRUE(select_all.modifiers.control);
  EXPECT_FALSE(select_all.modifiers.shift);
  const auto& enter = std::get<KeyDownEvent>(f.events[1]).keystroke;
  EXPECT_EQ(enter.key, "enter");
  EXPECT_TRUE(enter.modifiers.control && enter.modifiers.shift);
  const auto& x = std::get<KeyDownEvent>(f.events[2]).keystroke;
  EXPECT_EQ(x.key, "x");
  EXPECT_TRUE(x.modifiers.alt && x.modifiers.shift);
  EXPECT_EQ(*f.typed, "\xC3\x89");
}

TEST(SdlWindowInput, CompositionsMarkTextWithTheCursorInUtf8Bytes) {
  using Range = loom::platform::InputHandler::Range;
  InputFixture f;
  f.handler();
  f.editing("\xF0\x9F\x98\x80" "a", 1);  // the cursor after the astral character: 4 bytes
  EXPECT_EQ(f.composition->marked, "\xF0\x9F\x98\x80" "a");
  // The cursor is an empty range: one character in, past a four-byte sequence, is {4, 4}. For the
  // three-byte character below it is {3, 3}.
  EXPECT_EQ(f.composition->selected, (Range {4, 4}));
  f.editing("\xE6\x97\xA5", 1);
  EXPECT_EQ(f.composition->selected, (Range {3, 3}));
  f.text("\xE6\x97\xA5\xE6\x9C\xAC");  // committed
  f.editing("", 0);                    // after a commit the end of editing removes nothing
  EXPECT_EQ(*f.typed, "\xE6\x97\xA5\xE6\x9C\xAC");
  // Two markings and one commit. The empty editing event that came last left no fourth call, so it
  // cannot wipe out the text just committed.
  EXPECT_EQ(f.composition->calls,
            (std::vector<std::string> {"replace_and_mark_text_in_range", "replace_and_mark_text_in_range",
                                       "replace_text_in_range"}));
}

TEST(SdlWindowInput, ACancelledCompositionReplacesTheMarkedTextWithNothing) {
  InputFixture f;
  f.handler();
  f.editing("ka", 2);
  // The same empty event as after a commit, but here text is still marked, so it means
  // cancellation and the marked "ka" is replaced by nothing.
  f.editing("", 0);
  EXPECT_EQ(*f.typed, "");
  EXPECT_TRUE(f.composition->marked.empty());
  EXPECT_EQ(f.composition->calls.back(), "replace_text_in_range");
}

TEST(SdlWindowInput, TextInputFollowsTheHandlerAfterEveryFrameAndCommitsWhenSwitchedOff) {
  InputFixture f;
  f.window->on_request_frame([](bool, bool) {});
  // A window without a text input is switched off after its first frame.
  f.window->request_frame(false);
  EXPECT_FALSE(f.window->text_input_enabled());
  f.handler();
  f.composition->bounds = Bounds<Pixels> {{Pixels(10), Pixels(20)}, {Pixels(0), Pixels(16)}};
  f.window->request_frame(false);
  EXPECT_TRUE(f.window->text_input_enabled());
  // Enabling text input asks the handler where the caret is and leaves its text alone.
  EXPECT_EQ(f.composition->calls, (std::vector<std::string> {"bounds_for_range"}));
  f.editing("nihon", 5);
  // The focused input stops taking text: what was composed is kept.
  f.composition->accepts = false;
  f.window->request_frame(false);
  EXPECT_FALSE(f.window->text_input_enabled());
  EXPECT_EQ(*f.typed, "nihon");
}

TEST(SdlWindowInput, TheInputMethodsRectangleIsTheCaretsAndFollowsIt) {
  using loom::geometry::DevicePixels;
  using DeviceBounds = loom::geometry::Bounds<DevicePixels>;
  // Builds the expected caret rectangle, of zero width. The numbers match the logical bounds given
  // to the handler, so these checks hold at a display scale of 1.
  auto device = [](int x, int y, int h) {
    return DeviceBounds {{DevicePixels(x), DevicePixels(y)}, {DevicePixels(0), DevicePixels(h)}};
  };
  // The focus of a display is shared by every test on it: another test's
  // window shown meanwhile would take it.
  testing_support::PrivateDisplay display;
  InputFixture f;
  ASSERT_TRUE(testing_focus::give_keyboard(*f.window));
  f.window->on_request_frame([](bool, bool) {});
  f.handler();
  f.composition->bounds = Bounds<Pixels> {{Pixels(10), Pixels(20)}, {Pixels(0), Pixels(16)}};
  f.window->request_frame(false);
  EXPECT_EQ(f.window->text_input_rect(), device(10, 20, 16));
  // The caret moved: the next frame moves the rectangle.
  f.composition->bounds = Bounds<Pixels> {{Pixels(42), Pixels(20)}, {Pixels(0), Pixels(16)}};
  f.window->request_frame(false);
  EXPECT_EQ(f.window->text_input_rect(), device(42, 20, 16));
  // A composition asks again where its selection is drawn.
  f.editing("\xE6\x97\xA5", 1);
  f.composition->bounds = Bounds<Pixels> {{Pixels(58), Pixels(20)}, {Pixels(0), Pixels(16)}};
  f.window->request_frame(false);
  EXPECT_EQ(f.window->text_input_rect(), device(58, 20, 16));
}

TEST(SdlKeys, TypedTextAndEditingOffsets) {
  // Tab, the line breaks, DEL and the C1 control U+009F are dropped, while U+00A0, the first code
  // point after the C1 range, is kept. The literals are split because a c or d straight after a
  // hex escape would be read as part of it.
  EXPECT_EQ(typed_text("a\tb\r\n\x7f" "c\xc2\x9f" "d\xc2\xa0"), "abcd\xc2\xa0");
  EXPECT_EQ(typed_text("\xff" "x"), "\xff" "x");  // a bad byte is kept as it came
  // Two characters in: one byte for a and four for the astral character make 5. An index past the
  // end, as in the next line, stops at the text's length of 2 bytes.
  EXPECT_EQ(utf8_offset_of_character("a\xF0\x9F\x98\x80" "b", 2), 5u);
  EXPECT_EQ(utf8_offset_of_character("ab", 9), 2u);
  // X keycodes are no fixed distance from SDL scancodes: A goes from 4 to 38, but 0 goes from 39
  // to 19. An unknown scancode has no keycode at all.
  EXPECT_EQ(keycode_of_scancode(SDL_SCANCODE_A), 38u);
  EXPECT_EQ(keycode_of_scancode(SDL_SCANCODE_0), 19u);
  EXPECT_EQ(keycode_of_scancode(SDL_SCANCODE_UNKNOWN), std::nullopt);
}

}  // namespace
}  // namespace loom_linux::platform

namespace loom_linux::platform {
namespace {

// Maps style numbers to SDL's system cursors. SDL2 has a single hand, the pointing one, so the
// open and closed hands fall back to the arrow. An empty result means that no cursor is shown,
// which differs from the arrow that style 20 gets.
TEST(CursorStyles, HandsShowTheArrowAndNoneHidesTheCursor) {
  EXPECT_EQ(system_cursor_of_style(0), SDL_SYSTEM_CURSOR_ARROW);
  EXPECT_EQ(system_cursor_of_style(3), SDL_SYSTEM_CURSOR_ARROW);  // closed hand
  EXPECT_EQ(system_cursor_of_style(4), SDL_SYSTEM_CURSOR_ARROW);  // open hand
  EXPECT_EQ(system_cursor_of_style(5), SDL_SYSTEM_CURSOR_HAND);
  EXPECT_EQ(system_cursor_of_style(16), SDL_SYSTEM_CURSOR_IBEAM);
  EXPECT_EQ(system_cursor_of_style(17), SDL_SYSTEM_CURSOR_NO);
  EXPECT_EQ(system_cursor_of_style(18), SDL_SYSTEM_CURSOR_HAND);
  EXPECT_EQ(system_cursor_of_style(20), SDL_SYSTEM_CURSOR_ARROW);
  EXPECT_EQ(system_cursor_of_style(21), std::nullopt);
}

}  // namespace
}  // namespace loom_linux::platform
