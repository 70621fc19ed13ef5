/*
 * Walks a copy of the text, stepping over well-formed UTF-8 sequences whole and overwriting a
 * single byte where none starts. The scan resumes at the very next byte, so a valid character
 * right after a broken one survives.
 */
#include "xstd/same_length_utf8.h"

namespace xstd {

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at `at`, or 0.
std::size_t sequence_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // Range of the second byte. E0 and F0 raise the low end to refuse overlong forms; ED lowers the
  // high end to refuse surrogates, F4 to refuse values above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (!is_continuation(text[at + k])) return 0;
  return length;
}

}  // namespace

std::string same_length_valid_utf8(std::string_view text) {
  std::string out(text);
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t length = sequence_length(out, at);
    if (length == 0) {
      out[at++] = '?';
    } else {
      at += length;
    }
  }
  return out;
}

}  // namespace xstd
