#include "loom-linux/platform/xkb_keyboard.h"

#include <gtest/gtest.h>

#include "loom-linux/platform/keyboard_mapper.h"

namespace loom_linux::platform {
namespace {

using loom::keyboard::Keystroke;
using loom::keyboard::Modifiers;

// evdev codes of the keys the cases press.
constexpr std::uint32_t kKey1 = 2, kKey2 = 3, kKeyQ = 16, kKeyA = 30, kKeyC = 46, kKeyEnter = 28, kKeySpace = 57,
                        kKeyEqual = 13, kKeyF5 = 63, kKeySemicolon = 39, kKeyKp7 = 71;

XkbKeyboard keyboard(const char* layout) {
  auto made = XkbKeyboard::from_names(layout);
  EXPECT_TRUE(made.ok()) << made.error().display_chain();
  return std::move(*made);
}

std::optional<TranslatedKey> press(const XkbKeyboard& k, std::uint32_t evdev, HeldModifiers held = {}) {
  return k.translate(XkbKeyboard::keycode_of_evdev(evdev), held);
}

Keystroke stroke(std::string key, std::optional<std::string> key_char, Modifiers modifiers = {}) {
  Keystroke out;
  out.key = std::move(key);
  out.key_char = std::move(key_char);
  out.modifiers = modifiers;
  return out;
}

struct KeyCase {
  const char* name;
  const char* layout;
  std::uint32_t evdev;
  HeldModifiers held;
  std::optional<TranslatedKey> expected;
};

TEST(XkbKeyboard, TranslatesKeysAsTheKeystrokeRulesSay) {
  const Modifiers shift {.shift = true};
  const Modifiers control {.control = true};
  const KeyCase cases[] = {
      {"shift 1 gives the shifted text with shift cleared", "us", kKey1, {.shift = true},
       TranslatedKey {stroke("!", "!"), false, {}}},
      {"shift a keeps shift on the letter", "us", kKeyA, {.shift = true}, TranslatedKey {stroke("a", "A", shift), false, {}}},
      {"caps lock types the capital but names the letter", "us", kKeyA, {.caps_lock = true},
       TranslatedKey {stroke("a", "A"), false, {}}},
      {"a dead key types its accent and prefers text", "de", kKeyEqual, {}, TranslatedKey {stroke("\u00B4", "\u00B4"), true, {}}},
      {"altgr q on a german layout prefers the at sign", "de", kKeyQ, {.alt_gr = true},
       TranslatedKey {stroke("q", "@", Modifiers {.alt = true}), true, {}}},
      {"ctrl c gives no character and no preference", "us", kKeyC, {.control = true},
       TranslatedKey {stroke("c", std::nullopt, control), false, {}}},
      {"alt a types the same character", "us", kKeyA, {.alt = true},
       TranslatedKey {stroke("a", "a", Modifiers {.alt = true}), false, {}}},
      {"enter is named and types nothing", "us", kKeyEnter, {}, TranslatedKey {stroke("enter", std::nullopt), false, {}}},
      {"space is named and types a blank", "us", kKeySpace, {}, TranslatedKey {stroke("space", " "), false, {}}},
      {"function keys are named", "us", kKeyF5, {}, TranslatedKey {stroke("f5", std::nullopt), false, {}}},
      {"shift on a german punctuation key", "de", kKeySemicolon, {.shift = true},
       TranslatedKey {stroke("\u00D6", "\u00D6"), false, {}}},
      {"num lock gives the keypad digit", "us", kKeyKp7, {.num_lock = true}, TranslatedKey {stroke("7", "7"), false, {}}},
      {"keypad home without num lock", "us", kKeyKp7, {}, TranslatedKey {stroke("home", std::nullopt), false, {}}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto k = keyboard(c.layout);
    auto got = press(k, c.evdev, c.held);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->keystroke.key, c.expected->keystroke.key);
    EXPECT_EQ(got->keystroke.key_char, c.expected->keystroke.key_char);
    EXPECT_EQ(got->keystroke.modifiers, c.expected->keystroke.modifiers);
    EXPECT_EQ(got->prefer_character_input, c.expected->prefer_character_input);
  }
}

// A chord on a key that gives a letter of another script carries the key
// of the keymap's first Latin layout, else of a US one; letters of Latin
// layouts, digits and punctuation carry none, nor do keys without a chord.
TEST(XkbKeyboard, ChordsOnALayoutOfAnotherScriptCarryTheirLatinKey) {
  constexpr std::uint32_t kKeyZ = 44, kKeyX = 45, kKeySlash = 53, kKeyApostrophe = 40;
  struct Case {
    const char* layout;
    std::uint32_t evdev;
    HeldModifiers held;
    std::optional<Keystroke> latin;
  };
  const Case cases[] = {
      {"ru", kKeyC, {.control = true}, stroke("c", std::nullopt, {.control = true})},
      {"ru,us", kKeyC, {.control = true}, stroke("c", std::nullopt, {.control = true})},
      {"ru", kKeyZ, {.shift = true, .control = true}, stroke("z", std::nullopt, {.control = true, .shift = true})},
      {"ru", kKeyX, {.platform = true}, stroke("x", std::nullopt, {.platform = true})},
      {"gr", kKeyA, {.alt = true}, stroke("a", std::nullopt, {.alt = true})},
      {"il", kKeyC, {.control = true}, stroke("c", std::nullopt, {.control = true})},
      {"ru", kKeyC, {}, std::nullopt},
      {"ru", kKeyC, {.shift = true}, std::nullopt},
      {"ru", kKeySlash, {.control = true}, std::nullopt},  // "." on the Russian layout
      {"ru", kKey1, {.control = true}, std::nullopt},
      {"de", kKeyApostrophe, {.control = true}, std::nullopt},  // "ä" is Latin
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.evdev));
    auto k = keyboard(c.layout);
    auto got = press(k, c.evdev, c.held);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->latin_keystroke, c.latin);
  }
  EXPECT_TRUE(is_latin("a\u00E4\u0151\u1E9E.1"));
  EXPECT_FALSE(is_latin("\u0441"));
  EXPECT_FALSE(is_latin("\u03B1"));
}

TEST(XkbKeyboard, AKeyWithNeitherNameNorTextGivesNoKeystroke) {
  auto k = keyboard("us");
  // The left Shift key itself: no name, no text.
  EXPECT_FALSE(press(k, 42).has_value());
}

TEST(XkbKeyboard, TextsWithoutAndWithShift) {
  auto us = keyboard("us");
  auto de = keyboard("de");
  const auto code = [](std::uint32_t evdev) { return XkbKeyboard::keycode_of_evdev(evdev); };
  EXPECT_EQ(us.unshifted_text(code(kKeyA)), "a");
  EXPECT_EQ(us.shifted_text(code(kKey2)), "@");
  EXPECT_EQ(de.shifted_text(code(kKey2)), "\"");
  EXPECT_EQ(de.unshifted_text(code(kKeyEqual)), "\u00B4");  // dead acute: its spacing form
  EXPECT_EQ(us.unshifted_text(code(kKeyEnter)), std::nullopt);
}

TEST(XkbKeyboard, NamesTheLayout) {
  EXPECT_EQ(keyboard("de").layout(), (loom::platform::KeyboardLayout {"de", "German"}));
  EXPECT_EQ(keyboard("us").layout(), (loom::platform::KeyboardLayout {"us", "English (US)"}));
  EXPECT_FALSE(XkbKeyboard::from_names("no-such-layout").ok());
}

TEST(LayoutKeyboardMapper, MapsUsBindingsOntoTheLayoutsKeys) {
  auto de = keyboard("de");
  auto us = keyboard("us");
  const auto mapper = de.mapper();

  // "@" is Shift+2 on a US keyboard: on German, the same key shifted.
  auto at = mapper->map_key_equivalent(stroke("@", std::nullopt), true);
  EXPECT_EQ(at.keystroke.key, "\"");
  EXPECT_FALSE(at.keystroke.modifiers.shift);
  EXPECT_EQ(at.display_key, "2");
  EXPECT_TRUE(at.display_modifiers.shift);

  // The German layout's own table has no "@" (it takes AltGr).
  auto own = mapper->map_key_equivalent(stroke("@", std::nullopt), false);
  EXPECT_EQ(own.keystroke.key, "@");
  EXPECT_EQ(own.display_key, "@");

  // An unshifted US key keeps the shift the binding had.
  auto minus = mapper->map_key_equivalent(stroke("-", std::nullopt, Modifiers {.control = true, .shift = true}), true);
  EXPECT_EQ(minus.keystroke.key, "?");  // the German key in that place, shifted
  EXPECT_EQ(minus.display_key, "\u00DF");
  EXPECT_TRUE(minus.display_modifiers.shift);
  EXPECT_TRUE(minus.display_modifiers.control);
  EXPECT_FALSE(minus.keystroke.modifiers.shift);

  // A key in neither table comes back as it was.
  auto letter = us.mapper()->map_key_equivalent(stroke("k", std::nullopt, Modifiers {.control = true}), true);
  EXPECT_EQ(letter.keystroke, stroke("k", std::nullopt, Modifiers {.control = true}));
  EXPECT_EQ(letter.display_key, "k");
  EXPECT_EQ(letter.display_modifiers, (Modifiers {.control = true}));

  // The US layout maps its own table onto itself.
  auto same = us.mapper()->map_key_equivalent(stroke("!", std::nullopt), true);
  EXPECT_EQ(same.keystroke.key, "!");
  EXPECT_EQ(same.display_key, "1");
  EXPECT_TRUE(same.display_modifiers.shift);
}

TEST(LayoutKeyboardMapper, ReadsTheTwentyFourKeys) {
  auto de = keyboard("de");
  const auto mapper = de.mapper();
  EXPECT_EQ(mapper->unshifted_text(0xBA), "\u00F6");  // the semicolon key
  EXPECT_EQ(mapper->shifted_text(0x37), "/");
  EXPECT_EQ(mapper->key_of_text("\u00E4"), (std::pair<VirtualKey, bool> {0xDE, false}));
  EXPECT_EQ(mapper->key_of_text("<"), (std::pair<VirtualKey, bool> {0xE2, false}));
  EXPECT_EQ(us_key_of_text("\""), (std::pair<VirtualKey, bool> {0xDE, true}));
  EXPECT_EQ(us_key_of_text("a"), std::nullopt);
}

TEST(KeystrokeDebug, WritesTheStructForm) {
  EXPECT_EQ(keystroke_debug(stroke("a", "A", Modifiers {.shift = true})),
            "Keystroke { modifiers: Modifiers { control: false, alt: false, shift: true, platform: false, function: "
            "false }, key: \"a\", key_char: Some(\"A\") }");
  EXPECT_EQ(keystroke_debug(stroke("enter", std::nullopt)).find("key_char: None }") != std::string::npos, true);
}

}  // namespace
}  // namespace loom_linux::platform
