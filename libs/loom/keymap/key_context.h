#pragma once
// KeyContext: the key context of a dispatch-tree node, such as
// "ConversationInput" or "Editor mode=full": identifiers, each optionally
// with "=" and a value.

#include <optional>
#include <string_view>
#include <vector>

#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace loom::keymap {

struct ContextEntry {
  xstd::SharedString key;
  std::optional<xstd::SharedString> value;
  friend bool operator==(const ContextEntry&, const ContextEntry&) = default;
};

class KeyContext {
 public:
  KeyContext() = default;
  // Entries separated by whitespace; a repeated key is not added again.
  static xstd::Result<KeyContext> parse(std::string_view text);

  void add(xstd::SharedString key, std::optional<xstd::SharedString> value = std::nullopt);
  bool contains(std::string_view key) const;
  // The value of the first entry with the key; absent without one.
  std::optional<std::string_view> get(std::string_view key) const;
  const std::vector<ContextEntry>& entries() const { return m_entries; }
  bool empty() const { return m_entries.empty(); }
  friend bool operator==(const KeyContext&, const KeyContext&) = default;

 private:
  std::vector<ContextEntry> m_entries;
};

namespace detail {
// Identifier characters: letters and digits (any non-ASCII code point
// counts as one), "_" and "-".
bool is_identifier_char(std::string_view text, std::size_t i, std::size_t* length);
std::size_t skip_space(std::string_view text, std::size_t i);
}  // namespace detail

}  // namespace loom::keymap
