/*
 * Escapes the bytes outside a fixed ASCII set and reverses it. Both decoders run the same loop and
 * differ only at a malformed escape: the lenient one copies the "%" and goes on, the strict one
 * gives up.
 */
#include "xstd/percent_encoding.h"

namespace xstd {
namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_encode_unreserved(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // As a signed char, a byte from 0x80 up would give a negative index below; unsigned, 0xC3
    // gives the digits C and 3.
    auto c = static_cast<unsigned char>(ch);
    if (is_unreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

namespace {

// False when `strict` and an escape is malformed.
bool decode_into(std::string_view text, bool strict, std::string& out) {
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // The second digit must lie inside the text: in "%4", i + 2 equals the size, so the escape
      // is malformed. "%41" gives 4 * 16 + 1 = 65, "A".
      const int high = i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
      const int low = high >= 0 ? hex_value(text[i + 2]) : -1;
      if (low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
      if (strict) return false;
    }
    out += text[i];
  }
  return true;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  decode_into(text, false, out);
  return out;
}

std::optional<std::string> percent_decode_strict(std::string_view text) {
  std::string out;
  if (!decode_into(text, true, out)) return std::nullopt;
  return out;
}

}  // namespace xstd
