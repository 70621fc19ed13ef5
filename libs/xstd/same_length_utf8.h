#pragma once
// Text from outside made valid UTF-8 without moving a byte: each byte that
// is not part of a well-formed sequence becomes '?', so offsets into the
// original (a source's ranges, a parser's positions) still hold.
//
//   xstd::same_length_valid_utf8("caf\xc3 ok");  // "caf? ok"

#include <string>
#include <string_view>

namespace xstd {

std::string same_length_valid_utf8(std::string_view text);

}  // namespace xstd
