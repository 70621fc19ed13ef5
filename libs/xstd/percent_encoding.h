#pragma once
// Percent-encoding of URL pieces (RFC 3986):
//
//   percent_encode_unreserved("a b/ü");  // "a%20b%2F%C3%BC"
//   percent_decode("a%20b%zz+");          // "a b%zz+"
//   percent_decode_strict("a%zz");        // none

#include <optional>
#include <string>
#include <string_view>

namespace xstd {

// Letters, digits, "-", ".", "_" and "~" stay; every other byte becomes "%"
// and two upper-case hexadecimal digits (a space is "%20", never "+").
std::string percent_encode_unreserved(std::string_view text);

// "%" and two hexadecimal digits become that byte; any other "%", and "+",
// stay as they are. The result may not be UTF-8.
std::string percent_decode(std::string_view text);
// As percent_decode, but a "%" without two hexadecimal digits after it
// makes the whole text invalid: none.
std::optional<std::string> percent_decode_strict(std::string_view text);

}  // namespace xstd
