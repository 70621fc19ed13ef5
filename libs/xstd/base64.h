#pragma once
// Strict base64 of RFC 4648: the standard or the URL-safe alphabet, with
// canonical "=" padding or none. Decoding accepts only the canonical form:
// no whitespace, no missing or extra padding, no bits left over in the last
// symbol.
//
//   xstd::base64::encode(bytes);                               // "aGk="
//   TRY(xstd::base64::decode("aGk="));                         // {'h', 'i'}
//   xstd::base64::encode(bytes, Alphabet::UrlSafe, Padding::None);

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xstd/result.h"

namespace xstd::base64 {

enum class Alphabet { Standard, UrlSafe };
enum class Padding { Canonical, None };

std::string encode(std::span<const std::uint8_t> bytes, Alphabet alphabet = Alphabet::Standard,
                   Padding padding = Padding::Canonical);
inline std::string encode(std::string_view bytes, Alphabet alphabet = Alphabet::Standard,
                          Padding padding = Padding::Canonical) {
  return encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), alphabet, padding);
}

// Errors: "invalid base64 byte 0x21 at offset 3", "invalid base64 length",
// "invalid base64 last symbol 0x42 at offset 7", "invalid base64 padding".
Result<std::vector<std::uint8_t>> decode(std::string_view text, Alphabet alphabet = Alphabet::Standard,
                                         Padding padding = Padding::Canonical);

}  // namespace xstd::base64
