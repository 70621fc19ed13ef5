#pragma once
// Character classes of the inline rules: Unicode whitespace and punctuation
// decide whether a delimiter run can open or close emphasis.

#include <cstddef>
#include <string>
#include <string_view>

namespace markdown::xhelper {

// Zs, tab, line feed, form feed, carriage return.
bool is_unicode_whitespace_slow(char32_t cp);
inline bool is_unicode_whitespace(char32_t cp) {
  if (cp < 0x80) return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\f' || cp == '\r';
  return is_unicode_whitespace_slow(cp);
}
bool is_unicode_punctuation_slow(char32_t cp);

constexpr bool is_ascii_punctuation(unsigned char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}
// Unicode general categories P and S.
inline bool is_unicode_punctuation(char32_t cp) {
  return cp < 0x80 ? is_ascii_punctuation(static_cast<unsigned char>(cp)) : is_unicode_punctuation_slow(cp);
}
inline bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }
inline bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_alnum(char c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Link label matching: Unicode case folding, runs of whitespace collapsed to
// one space, leading and trailing whitespace removed.
std::string normalize_label(std::string_view label);

}  // namespace markdown::xhelper
