/*
 * Trims by code point rather than by byte: one pass walks forward to the first character that is
 * not white space, a second walks back from the end but stops at that point, so text that is all
 * white space gives an empty view.
 */
#include "ai/provider/xtext.h"

#include "xstd/string_utf.h"

namespace ai::provider {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    char32_t c;
    std::size_t length = xstd::string_utf::decode_char(text, start, c);
    if (!is_white_space(c)) break;
    start += length;
  }
  std::size_t end = text.size();
  while (end > start) {
    // Step back to the first byte of the last character.
    std::size_t begin = end - 1;
    while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
    char32_t c;
    std::size_t length = xstd::string_utf::decode_char(text, begin, c);
    // A decoded length that stops short of `end` means stray continuation bytes, which are kept as
    // text.
    if (begin + length != end || !is_white_space(c)) break;
    end = begin;
  }
  return text.substr(start, end - start);
}

}  // namespace ai::provider
