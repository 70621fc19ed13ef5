/*
 * Reads key context text into entries and looks them up by key, and supplies the character tests
 * that the predicate parser shares. KeyContext::parse alternates between skipping whitespace and
 * reading identifiers, attaching a value when "=" follows. Lookups scan the entries in the order
 * they were added.
 */
#include "loom/keymap/key_context.h"

#include "loom/keyboard/keystroke.h"
#include "xstd/string_utf.h"

namespace loom::keymap {

namespace detail {

namespace {
std::size_t utf8_length(std::string_view text, std::size_t i) {
  char32_t c = 0;
  return xstd::string_utf::decode_char(text, i, c);
}
}  // namespace


// i must be below text.size(). When the answer is true, *length is the step to the next character:
// 1 for ASCII, the whole sequence otherwise.
bool is_identifier_char(std::string_view text, std::size_t i, std::size_t* length) {
  auto c = static_cast<unsigned char>(text[i]);
  *length = 1;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') return true;
  if (c < 0x80) return false;
  std::size_t ignored = 0;
  if (keyboard::is_unicode_space(text, i, &ignored)) return false;
  *length = utf8_length(text, i);
  return true;
}

std::size_t skip_space(std::string_view text, std::size_t i) {
  std::size_t length = 0;
  while (i < text.size() && keyboard::is_unicode_space(text, i, &length)) i += length;
  return i;
}

}  // namespace detail

namespace {
std::size_t read_identifier(std::string_view text, std::size_t i) {
  std::size_t length = 0;
  while (i < text.size() && detail::is_identifier_char(text, i, &length)) i += length;
  return i;
}
}  // namespace

xstd::Result<KeyContext> KeyContext::parse(std::string_view text) {
  KeyContext context;
  std::size_t i = detail::skip_space(text, 0);
  while (i < text.size()) {
    std::size_t end = read_identifier(text, i);
    // Without this exit the loop would make no progress and never end. One byte is enough for the
    // message, since non-ASCII characters other than whitespace count as identifier characters.
    if (end == i) return xstd::error("unexpected character '" + std::string(1, text[i]) + "' in key context");
    std::string_view key = text.substr(i, end - i);
    i = detail::skip_space(text, end);
    std::optional<std::string_view> value;
    if (i < text.size() && text[i] == '=') {
      i = detail::skip_space(text, i + 1);
      std::size_t value_end = read_identifier(text, i);
      if (value_end == i) return xstd::error("expected a value after '=' in key context");
      value = text.substr(i, value_end - i);
      i = detail::skip_space(text, value_end);
    }
    // The first entry for a key wins: "mode=a mode=b" keeps a.
    if (!context.contains(key)) {
      context.add(xstd::SharedString(std::string(key)),
                  value ? std::optional<xstd::SharedString>(xstd::SharedString(std::string(*value))) : std::nullopt);
    }
  }
  return context;
}

// Does not look for duplicates; parse checks before it calls.
void KeyContext::add(xstd::SharedString key, std::optional<xstd::SharedString> value) {
  m_entries.push_back({std::move(key), std::move(value)});
}

bool KeyContext::contains(std::string_view key) const {
  for (const auto& entry : m_entries)
    if (entry.key.view() == key) return true;
  return false;
}

// A missing key and a key without a value both give nullopt; contains tells them apart.
std::optional<std::string_view> KeyContext::get(std::string_view key) const {
  for (const auto& entry : m_entries) {
    if (entry.key.view() == key) {
      if (!entry.value) return std::nullopt;
      return entry.value->view();
    }
  }
  return std::nullopt;
}

}  // namespace loom::keymap
