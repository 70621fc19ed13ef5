#pragma once
// Key translation over libxkbcommon: keystrokes from key events (the
// prefer-character rule included), the texts a key types without and with
// Shift, the keyboard mapper of the current layout and the layout's id and
// name. The keymap is the X server's (read through xkbcommon-x11 on a
// connection of its own) or, in tests, one compiled from layout names.
//
//   auto keyboard = TRY(XkbKeyboard::from_names("de"));
//   auto key = keyboard.translate(keyboard.keycode_of_evdev(16), {.alt_gr = true});  // "q", "@", prefer text

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loom/keyboard/keystroke.h"
#include "loom/platform/platform.h"
#include "loom-linux/platform/keyboard_mapper.h"
#include "xstd/result.h"

namespace loom_linux::platform {

// The modifiers held at a key event. AltGr is its own bit: X11 keeps it
// apart from Alt, while the prefer-character rule counts it as Alt.
struct HeldModifiers {
  bool shift { false };
  bool control { false };
  bool alt { false };
  bool platform { false };
  bool alt_gr { false };
  bool caps_lock { false };
  bool num_lock { false };
};

// Control, Alt or Super held: the key is a command and types nothing.
// AltGr and Shift choose characters.
inline bool is_chord(const HeldModifiers& held) { return held.control || held.alt || held.platform; }

struct TranslatedKey {
  loom::keyboard::Keystroke keystroke;
  // A dead key, or a character that the held Control, Alt, AltGr or
  // Windows key changes: it should rather become text.
  bool prefer_character_input { false };
  // For a chord whose key gives a character of another script than Latin
  // (Cyrillic, Greek, Hebrew...): the same key in the first Latin layout of
  // the keymap, else in a US one, as shortcuts are matched on.
  std::optional<loom::keyboard::Keystroke> latin_keystroke;
  friend bool operator==(const TranslatedKey&, const TranslatedKey&) = default;
};

// Whether every character of the text is a Latin letter, an ASCII one or
// another character of the Latin blocks.
bool is_latin(std::string_view text);

class XkbKeyboard {
 public:
  // Compiles a keymap from layout names ("us", "de"; a variant optional).
  static xstd::Result<XkbKeyboard> from_names(std::string layout, std::string variant = {});
  // The X server's keymap of the core keyboard, on a connection of its own
  // to the display in DISPLAY.
  static xstd::Result<XkbKeyboard> from_x_server();

  XkbKeyboard(XkbKeyboard&&) noexcept;
  XkbKeyboard& operator=(XkbKeyboard&&) noexcept;
  ~XkbKeyboard();

  // Reads the keymap again from where it came from (after a keymap or
  // layout change); on an error the old one stays.
  xstd::Result<void> reload();

  // X keycodes are evdev codes plus 8.
  static std::uint32_t keycode_of_evdev(std::uint32_t evdev) { return evdev + 8; }
  // The X keycode of a layout-dependent key's position; none for a key
  // without one.
  static std::optional<std::uint32_t> keycode_of_virtual_key(VirtualKey key);

  // The keystroke of a key event; none for a key that has neither a name
  // nor a text. The keystroke's modifiers are `held`, AltGr counting as Alt
  // as it does on Windows (Shift cleared when the shifted text of a digit
  // or punctuation key stands for it).
  std::optional<TranslatedKey> translate(std::uint32_t keycode, const HeldModifiers& held) const;
  // The text the key types, with Shift, AltGr and the locks held (never
  // call it for a chord): its character, or a dead key's sequence completed
  // through the locale's compose table. None while a sequence is open, for
  // a key that ends one without a character, and for keys that type
  // nothing.
  std::optional<std::string> type(std::uint32_t keycode, const HeldModifiers& held);
  // Forgets a compose sequence in progress.
  void reset_compose();
  // A keysym's character; none for one that has none, or a control character.
  static std::optional<std::string> text_of_keysym(std::uint32_t keysym);
  // The chord of a key that gives `keysym` with its Shift level unheld,
  // named as translate names keys; none for a keysym without a name or a
  // character.
  static std::optional<loom::keyboard::Keystroke> chord_of_keysym(std::uint32_t keysym, const HeldModifiers& held);
  // The keysym of the key with the held modifiers, in the layout in use.
  std::uint32_t keysym(std::uint32_t keycode, const HeldModifiers& held) const;
  // Whether the right Alt key of this layout is AltGr (ISO_Level3_Shift).
  bool right_alt_is_alt_gr() const;
  // The text a key types alone ("A" to "Z" lower-cased; a dead key's
  // spacing accent), and with only Shift held.
  std::optional<std::string> unshifted_text(std::uint32_t keycode) const;
  std::optional<std::string> shifted_text(std::uint32_t keycode) const;

  // The mapper of the current layout's 24 digit and punctuation keys.
  std::shared_ptr<LayoutKeyboardMapper> mapper() const;
  // The layout in use: its xkb name ("de") as id, its description
  // ("German") as name.
  loom::platform::KeyboardLayout layout() const;
  // The layout group in use (the X server's effective group).
  std::uint32_t group() const;

 private:
  struct State;
  explicit XkbKeyboard(std::unique_ptr<State> state);
  std::unique_ptr<State> m_state;
};

}  // namespace loom_linux::platform
