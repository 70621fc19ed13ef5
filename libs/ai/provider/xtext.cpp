#include "ai/provider/xtext.h"

#include <cstdint>

namespace ai::provider {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes the character starting at `pos`; returns its length in bytes
// (1 for a byte that starts no valid sequence, which is never white space).
std::size_t decode_at(std::string_view text, std::size_t pos, char32_t& out) {
  auto byte = static_cast<unsigned char>(text[pos]);
  std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || pos + length > text.size()) {
    out = 0xFFFD;
    return 1;
  }
  char32_t c = length == 1 ? byte : byte & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) {
      out = 0xFFFD;
      return 1;
    }
    c = (c << 6) | (next & 0x3F);
  }
  out = c;
  return length;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    char32_t c;
    std::size_t length = decode_at(text, start, c);
    if (!is_white_space(c)) break;
    start += length;
  }
  std::size_t end = text.size();
  while (end > start) {
    // Step back to the first byte of the last character.
    std::size_t begin = end - 1;
    while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
    char32_t c;
    std::size_t length = decode_at(text, begin, c);
    if (begin + length != end || !is_white_space(c)) break;
    end = begin;
  }
  return text.substr(start, end - start);
}

}  // namespace ai::provider
