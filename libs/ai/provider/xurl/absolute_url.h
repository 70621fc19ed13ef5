#pragma once
// Whether a text reads as an absolute URL by the WHATWG URL standard's
// basic parser with no base: a scheme (a letter, then letters, digits,
// "+", "-" or "."), its colon, then for the special schemes (http, https,
// ws, wss, ftp, file) an authority whose host is a valid domain, IPv4 or
// bracketed IPv6 address with an optional port up to 65535, and for other
// schemes an opaque path or an authority with an opaque host. A relative
// reference, a missing scheme, an empty or bad host and a bad port fail.
// Only the verdict is kept: the program stores the text as it was typed.
//
//   TRY(check_absolute_url("http://127.0.0.1:11434"));   // ok
//   check_absolute_url("//host");                         // error: missing scheme

#include <string_view>

#include "xstd/result.h"

namespace ai::provider::xurl {

xstd::Result<void> check_absolute_url(std::string_view text);

}  // namespace ai::provider::xurl
