/*
 * Turns binding text into keystrokes, compares typed keystrokes with bound ones and writes them
 * back as text. A sequence is cut at Unicode whitespace; each token is split at its dashes, read
 * part by part into modifiers and a key, then handed to the mapper, which adds the display copy. A
 * bad token comes back as an InvalidKeystrokeError value, which Keystroke::parse turns into an
 * xstd::Error.
 */
#include "loom/keyboard/keystroke.h"

#include <fmt/format.h>

#include "xstd/shared_string.h"
#include "xstd/string_utf.h"

namespace loom::keyboard {

namespace {

// Folds only ASCII letters; other bytes must be identical.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Yields at least one part and keeps empty ones: "ctrl--" gives "ctrl", "" and "", which is how
// parse_keystroke recognises the dash key. The parts are views into the token.
std::vector<std::string_view> split_dash(std::string_view token) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    auto dash = token.find('-', start);
    if (dash == std::string_view::npos) {
      parts.push_back(token.substr(start));
      return parts;
    }
    parts.push_back(token.substr(start, dash - start));
    start = dash + 1;
  }
}

// Length of the UTF-8 sequence starting at text[i], at least 1.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  char32_t c = 0;
  return xstd::string_utf::decode_char(text, i, c);
}

bool is_single_char(std::string_view text) { return !text.empty() && utf8_length(text, 0) == text.size(); }


}  // namespace

std::variant<Keystroke, InvalidKeystrokeError> parse_keystroke(std::string_view token) {
  const InvalidKeystrokeError invalid {std::string(token)};
  Keystroke out;
  std::optional<std::string> key;
  auto parts = split_dash(token);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    if (iequals(part, "ctrl") || iequals(part, "secondary")) {
      out.modifiers.control = true;
      continue;
    }
    if (iequals(part, "alt")) {
      out.modifiers.alt = true;
      continue;
    }
    if (iequals(part, "shift")) {
      out.modifiers.shift = true;
      continue;
    }
    if (iequals(part, "fn")) {
      out.modifiers.function = true;
      continue;
    }
    if (iequals(part, "cmd") || iequals(part, "super") || iequals(part, "win")) {
      out.modifiers.platform = true;
      continue;
    }
    if (i + 1 == parts.size()) {
      if (part.empty()) return invalid;  // an empty token or a dangling dash
      key = ascii_lower(part);
      // A capital letter stands for the shifted key: "A" gives key "a" with shift set, the same as
      // "shift-a".
      if (part.size() == 1 && part[0] >= 'A' && part[0] <= 'Z') out.modifiers.shift = true;
      continue;
    }
    std::string_view next = parts[i + 1];
    // "ctrl--" gets here with an empty part followed by another empty one, and the key becomes
    // "-".
    if (next.empty()) {
      if (token.ends_with('-')) {
        key.emplace(1, '-');
        break;
      }
      return invalid;
    }
    // This matters for a lone ">": "a->" has no character after the arrow and is refused here,
    // before the next test would accept it with an empty key_char.
    if (is_single_char(next)) return invalid;
    // Splitting cut the arrow in two, so "a->b" arrives as "a" and ">b". The extra increment skips
    // the second part, which is already used up as key_char.
    if (next.starts_with('>')) {
      key = std::string(part);
      out.key_char = std::string(next.substr(1));
      ++i;
      continue;
    }
    return invalid;
  }
  // Only modifier names were given, so one of them becomes the key and its flag is cleared. Shift
  // is taken first: "ctrl-shift" gives key "shift" with control still set.
  if (!key) {
    Modifiers& m = out.modifiers;
    if (m.shift) {
      key.emplace("shift"), m.shift = false;
    } else if (m.control) {
      key.emplace("control"), m.control = false;
    } else if (m.alt) {
      key.emplace("alt"), m.alt = false;
    } else if (m.platform) {
      key.emplace("platform"), m.platform = false;
    } else if (m.function) {
      key.emplace("function"), m.function = false;
    } else {
      return invalid;
    }
  }
  out.key = std::move(*key);
  return out;
}

xstd::Result<Keystroke> Keystroke::parse(std::string_view token) {
  auto parsed = parse_keystroke(token);
  if (auto* error = std::get_if<InvalidKeystrokeError>(&parsed)) return error->to_error();
  return std::get<Keystroke>(std::move(parsed));
}

// A binding without modifiers can also match by the typed character, whatever modifiers are held:
// key "2" with shift and key_char "@" matches a binding for "@". Otherwise key and modifiers must
// both be equal; the binding's own key_char plays no part.
bool Keystroke::should_match(const Keystroke& binding) const {
  if (key_char && *key_char != key && binding.key == *key_char && !binding.modifiers.any()) return true;
  return binding.modifiers == modifiers && binding.key == key;
}

std::string Keystroke::unparse() const {
  std::string out;
  if (modifiers.control) out += "ctrl-";
  if (modifiers.alt) out += "alt-";
  if (modifiers.shift) out += "shift-";
  if (modifiers.platform) out += "win-";
  if (modifiers.function) out += "fn-";
  out += key;
  if (key_char) out += fmt::format("->{}", *key_char);
  return out;
}

std::string InvalidKeystrokeError::debug() const {
  return fmt::format("InvalidKeystrokeError {{ keystroke: {} }}", xstd::debug_quote(keystroke));
}

xstd::Error InvalidKeystrokeError::to_error() const {
  return xstd::error(fmt::format("invalid keystroke {}", xstd::debug_quote(keystroke)));
}

BindingKeystroke IdentityMapper::map_key_equivalent(Keystroke keystroke, bool) const {
  BindingKeystroke out;
  // The display fields are copied first because the keystroke is moved from below.
  out.display_key = keystroke.key;
  out.display_modifiers = keystroke.modifiers;
  out.keystroke = std::move(keystroke);
  return out;
}

// Empty or blank text gives an empty vector, not an error.
std::variant<std::vector<BindingKeystroke>, InvalidKeystrokeError> parse_keystroke_sequence(
    std::string_view text, const KeyboardMapper& mapper) {
  std::vector<BindingKeystroke> out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = 0;
    if (is_unicode_space(text, i, &length)) {
      i += length;
      continue;
    }
    // text[i] is no space here, so the token has at least one byte and the outer loop moves on.
    std::size_t end = i;
    while (end < text.size() && !is_unicode_space(text, end, &length)) end += utf8_length(text, end);
    auto parsed = parse_keystroke(text.substr(i, end - i));
    if (auto* error = std::get_if<InvalidKeystrokeError>(&parsed)) return *error;
    out.push_back(mapper.map_key_equivalent(std::get<Keystroke>(std::move(parsed)), false));
    i = end;
  }
  return out;
}

// The caller must keep i below text.size(). *length is written only when the answer is true.
bool is_unicode_space(std::string_view text, std::size_t i, std::size_t* length) {
  auto c = static_cast<unsigned char>(text[i]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0d)) {
    *length = 1;
    return true;
  }
  static const std::string_view kSpaces[] = {"\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
                                             "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200a",
                                             "\u2028", "\u2029", "\u202f", "\u205f", "\u3000"};
  for (auto space : kSpaces) {
    if (text.substr(i).starts_with(space)) {
      *length = space.size();
      return true;
    }
  }
  return false;
}

}  // namespace loom::keyboard
