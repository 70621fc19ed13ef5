#pragma once
// Bare links of the extended autolink rules: www.host, http(s):// or ftp://
// URLs and e-mail addresses found in running text.

#include <cstddef>
#include <string_view>

namespace markdown::xinline {

struct BareLink {
  bool found { false };
  bool www { false };
  bool email { false };
  std::size_t start { 0 };
  std::size_t end { 0 };
  // For an address whose domain is followed by underscores: where they
  // start. They must close emphasis for the address to stand.
  std::size_t closer { std::string_view::npos };
};

// Whether a bare link may start after this character.
bool is_autolink_boundary(char c);

// text[pos] == 'w'.
BareLink match_www(std::string_view text, std::size_t pos);
// text[colon] == ':'; the scheme must lie in text[earliest, colon).
BareLink match_scheme(std::string_view text, std::size_t colon, std::size_t earliest);
// Whether `c` may be part of an address's local part.
bool is_email_local_char(char c);
// text[at] == '@'; the local part must lie in text[earliest, at).
BareLink match_email(std::string_view text, std::size_t at, std::size_t earliest);

}  // namespace markdown::xinline
