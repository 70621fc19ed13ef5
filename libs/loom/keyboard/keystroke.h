#pragma once
// Keystrokes: one key press with the modifiers held. Written in bindings as
// modifiers and key joined by "-", such as "ctrl-shift-left" or
// "shift-tab"; "cmd", "super" and "win" name the Windows key, "ctrl" and
// "secondary" name Control. A typed character can follow "->" ("a->b").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "xstd/result.h"

namespace loom::keyboard {

struct Modifiers {
  bool control { false };
  bool alt { false };
  bool shift { false };
  bool platform { false };
  bool function { false };

  std::uint32_t count() const { return unsigned(control) + alt + shift + platform + function; }
  bool any() const { return count() > 0; }
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct Keystroke {
  std::string key;
  std::optional<std::string> key_char;
  Modifiers modifiers;

  // One token without whitespace.
  static xstd::Result<Keystroke> parse(std::string_view token);
  // Whether this typed keystroke matches a binding's keystroke.
  bool should_match(const Keystroke& binding) const;
  // The binding-text form, modifiers in the order ctrl, alt, shift, win, fn.
  std::string unparse() const;
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// A keystroke as stored in a binding, with the copy shown to the user.
struct BindingKeystroke {
  Keystroke keystroke;
  std::string display_key;
  Modifiers display_modifiers;
  friend bool operator==(const BindingKeystroke&, const BindingKeystroke&) = default;
};

// The error of a token that does not parse; its text names the token.
struct InvalidKeystrokeError {
  std::string keystroke;
  // "InvalidKeystrokeError { keystroke: \"a-b\" }"
  std::string debug() const;
  xstd::Error to_error() const;
};

class KeyboardMapper {
 public:
  virtual ~KeyboardMapper() = default;
  virtual BindingKeystroke map_key_equivalent(Keystroke keystroke, bool use_key_equivalents) const = 0;
};

// Keeps the keystroke; the display copy equals it.
class IdentityMapper final : public KeyboardMapper {
 public:
  BindingKeystroke map_key_equivalent(Keystroke keystroke, bool use_key_equivalents) const override;
};

// Parses a keystroke token; the error names the whole token.
std::variant<Keystroke, InvalidKeystrokeError> parse_keystroke(std::string_view token);
// Splits at whitespace and parses every token; fails at the first bad one.
std::variant<std::vector<BindingKeystroke>, InvalidKeystrokeError> parse_keystroke_sequence(
    std::string_view text, const KeyboardMapper& mapper);

// Unicode whitespace at text[i]; its byte length goes to *length.
bool is_unicode_space(std::string_view text, std::size_t i, std::size_t* length);

}  // namespace loom::keyboard
