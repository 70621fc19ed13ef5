/*
 * Translates the key of a shortcut into the key and shift state that produce it on the user's
 * layout. The constructor asks the layout for the texts of the mapped keys and stores them in both
 * directions; map_key_equivalent then finds a key by its text, either in a fixed US table or in
 * the layout's own map, and reads back what the layout types there. The debug functions format
 * keystrokes for the log messages.
 */
#include "loom-linux/platform/keyboard_mapper.h"

#include <fmt/format.h>

#include "loom-linux/platform/log_targets.h"
#include "xlog/xlog.h"

namespace loom_linux::platform {

namespace {

struct UsRow {
  VirtualKey key;
  std::string_view unshifted;
  std::string_view shifted;
};

constexpr UsRow kUsRows[] = {
    {0xC0, "`", "~"}, {0x31, "1", "!"}, {0x32, "2", "@"}, {0x33, "3", "#"}, {0x34, "4", "$"},  {0x35, "5", "%"},
    {0x36, "6", "^"}, {0x37, "7", "&"}, {0x38, "8", "*"}, {0x39, "9", "("}, {0x30, "0", ")"},  {0xBD, "-", "_"},
    {0xBB, "=", "+"}, {0xDB, "[", "{"}, {0xDD, "]", "}"}, {0xDC, "\\", "|"}, {0xBA, ";", ":"}, {0xDE, "'", "\""},
    {0xBC, ",", "<"}, {0xBE, ".", ">"}, {0xBF, "/", "?"},
};

std::string bool_text(bool value) { return value ? "true" : "false"; }
}  // namespace

std::string modifiers_debug(const loom::keyboard::Modifiers& m) {
  return fmt::format("Modifiers {{ control: {}, alt: {}, shift: {}, platform: {}, function: {} }}",
                     bool_text(m.control), bool_text(m.alt), bool_text(m.shift), bool_text(m.platform),
                     bool_text(m.function));
}

// The doubled braces print as single ones, and {:?} quotes and escapes the text, so a key that is
// itself a quote or a space stays readable.
std::string keystroke_debug(const loom::keyboard::Keystroke& k) {
  const std::string key_char = k.key_char ? fmt::format("Some({:?})", *k.key_char) : std::string("None");
  return fmt::format("Keystroke {{ modifiers: {}, key: {:?}, key_char: {} }}", modifiers_debug(k.modifiers), k.key,
                     key_char);
}

// The flag tells whether the text sits in the shifted column: "4" gives 0x34 with false, "$" gives
// 0x34 with true. Letters are not in the table and give nullopt.
std::optional<std::pair<VirtualKey, bool>> us_key_of_text(std::string_view text) {
  for (const UsRow& row : kUsRows) {
    if (row.unshifted == text) return std::pair {row.key, false};
    if (row.shifted == text) return std::pair {row.key, true};
  }
  return std::nullopt;
}

LayoutKeyboardMapper::LayoutKeyboardMapper(LayoutTexts texts) {
  for (VirtualKey key : kMappedKeys) {
    if (auto text = texts.unshifted(key)) {
      // When two keys type the same text, the one later in kMappedKeys takes the entry; within one
      // key the shifted entry overwrites the unshifted.
      m_text_to_key[*text] = {key, false};
      m_unshifted[key] = *text;
    }
    if (auto text = texts.shifted(key)) {
      m_text_to_key[*text] = {key, true};
      m_shifted[key] = *text;
    }
  }
}

std::optional<std::pair<VirtualKey, bool>> LayoutKeyboardMapper::key_of_text(std::string_view text) const {
  auto found = m_text_to_key.find(text);
  if (found == m_text_to_key.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> LayoutKeyboardMapper::unshifted_text(VirtualKey key) const {
  auto found = m_unshifted.find(key);
  if (found == m_unshifted.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> LayoutKeyboardMapper::shifted_text(VirtualKey key) const {
  auto found = m_shifted.find(key);
  if (found == m_shifted.end()) return std::nullopt;
  return found->second;
}

// Shift is folded into the key, while the display fields keep it apart. On a layout whose 0x34 key
// types "4" and "$", both "4" with shift and plain "$" become the key "$" without shift, shown as
// "4" with shift.
loom::keyboard::BindingKeystroke LayoutKeyboardMapper::map_key_equivalent(loom::keyboard::Keystroke keystroke,
                                                                          bool use_key_equivalents) const {
  const auto unchanged = [](loom::keyboard::Keystroke k) {
    loom::keyboard::BindingKeystroke out;
    out.display_key = k.key;
    out.display_modifiers = k.modifiers;
    out.keystroke = std::move(k);
    return out;
  };
  const auto row = use_key_equivalents ? us_key_of_text(keystroke.key) : key_of_text(keystroke.key);
  // Text that belongs to no known key, such as a letter looked up in the US table, keeps its
  // keystroke and its shift.
  if (!row) return unchanged(std::move(keystroke));
  const auto [key, shifted_row] = *row;
  bool want_shift = shifted_row;
  if (shifted_row) {
    if (keystroke.modifiers.shift) {
      // Only a warning: the shifted text already implies shift, so the result is the same with or
      // without the modifier.
      XLOG_WARN(kKeyboardLog, "Keystroke '{}' has both shift and a shifted key, this is likely a bug", keystroke.key);
    }
  } else {
    want_shift = keystroke.modifiers.shift;
  }
  keystroke.modifiers.shift = false;
  const auto unshifted = unshifted_text(key);
  // Can happen when the US table names a key for which the layout gave no unshifted text.
  if (!unshifted) {
    XLOG_ERROR(kKeyboardLog, "Failed to map key equivalent '{}' to a valid key", keystroke_debug(keystroke));
    return unchanged(std::move(keystroke));
  }
  std::string new_key = *unshifted;
  if (want_shift) {
    const auto shifted = shifted_text(key);
    if (!shifted) {
      XLOG_ERROR(kKeyboardLog, "Failed to map keystroke {} with virtual key '{}' to a shifted key", keystroke_debug(keystroke),
                 key);
      return unchanged(std::move(keystroke));
    }
    new_key = *shifted;
  }
  loom::keyboard::BindingKeystroke out;
  // Copied while shift is cleared, then given the shift that was worked out above; the keystroke
  // itself stays without it.
  out.display_modifiers = keystroke.modifiers;
  out.display_modifiers.shift = want_shift;
  out.display_key = *unshifted;
  keystroke.key = std::move(new_key);
  out.keystroke = std::move(keystroke);
  return out;
}

}  // namespace loom_linux::platform
