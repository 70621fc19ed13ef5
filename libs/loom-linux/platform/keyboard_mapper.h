#pragma once
// The keyboard mapper of a layout: key bindings written for a US keyboard
// are matched on the key in the same place of the current layout. Keys are
// named by their Windows virtual-key numbers, which here stand for physical
// positions (the digit row and the punctuation keys), so that the tables
// keep the form key bindings and logs already use.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "loom/keyboard/keystroke.h"
#include "xstd/unique_function.h"

namespace loom_linux::platform {

using VirtualKey = std::uint16_t;

// The 24 layout-dependent keys in the order the mapper reads them.
inline constexpr VirtualKey kMappedKeys[] = {0xC0, 0xBD, 0xBB, 0xDB, 0xDC, 0xDD, 0xBA, 0xDE, 0xBC, 0xBE, 0xBF, 0xE2,
                                             0xDF, 0xC1, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39};

// "Modifiers { control: false, alt: false, shift: true, platform: false, function: false }"
std::string modifiers_debug(const loom::keyboard::Modifiers& modifiers);
// "Keystroke { modifiers: Modifiers { ... }, key: \"a\", key_char: Some(\"a\") }"
std::string keystroke_debug(const loom::keyboard::Keystroke& keystroke);

// A key's text without and with Shift, as a layout answers it.
struct LayoutTexts {
  xstd::UniqueFunction<std::optional<std::string>(VirtualKey)> unshifted;
  xstd::UniqueFunction<std::optional<std::string>(VirtualKey)> shifted;
};

class LayoutKeyboardMapper final : public loom::keyboard::KeyboardMapper {
 public:
  // Reads the 24 keys of the layout; a later entry for the same text or key
  // replaces an earlier one.
  explicit LayoutKeyboardMapper(LayoutTexts texts);

  // With `use_key_equivalents` the key is looked up in the US table, else in
  // this layout's own key texts; unknown keys come back as they are.
  loom::keyboard::BindingKeystroke map_key_equivalent(loom::keyboard::Keystroke keystroke,
                                                      bool use_key_equivalents) const override;

  std::optional<std::pair<VirtualKey, bool>> key_of_text(std::string_view text) const;
  std::optional<std::string> unshifted_text(VirtualKey key) const;
  std::optional<std::string> shifted_text(VirtualKey key) const;

 private:
  std::map<std::string, std::pair<VirtualKey, bool>, std::less<>> m_text_to_key;
  std::map<VirtualKey, std::string> m_unshifted;
  std::map<VirtualKey, std::string> m_shifted;
};

// The US table: the key and whether Shift is held for a text.
std::optional<std::pair<VirtualKey, bool>> us_key_of_text(std::string_view text);

}  // namespace loom_linux::platform
