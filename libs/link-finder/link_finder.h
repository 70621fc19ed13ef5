#pragma once
// A plain-text finder of links, one pass over the text, linear in its
// length. URLs need a scheme ("https://example.com/a"); by choice also
// domain names without one ("example.org/foo", "www.example.com") and
// e-mail addresses whose host holds a dot ("ann@example.org"). Non-ASCII
// characters may appear in hosts and paths. A link ends where prose
// resumes: trailing full stops, commas, colons, semicolons, question and
// exclamation marks and quotes stay outside, and so does a closing bracket
// that the link did not open ("(see example.com)").
//
//   find_links("Visit example.com, or https://a.example/b?c=1.", {.bare_domains = true})
//   // -> {6, 17, Url}, {22, 46, Url}

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace link_finder {

enum class LinkKind : std::uint8_t { Url, Email };

struct LinkSpan {
  std::size_t start { 0 };
  std::size_t end { 0 };  // one past the last byte
  LinkKind kind { LinkKind::Url };
  friend bool operator==(const LinkSpan&, const LinkSpan&) = default;
};

struct Options {
  // Domain names without a scheme count as URLs.
  bool bare_domains { false };
  // E-mail addresses are found.
  bool emails { true };
};

// The links of `text`, in order, as byte ranges; they never overlap.
std::vector<LinkSpan> find_links(std::string_view text, Options options = {});

}  // namespace link_finder
