#pragma once
// A plain-text finder of web links. It finds URLs with a scheme
// ("https://example.com/a") and, without one, domain names with at least one
// dot ("example.org/foo", "www.example.com"); never e-mail addresses. A link
// ends where prose resumes: trailing full stops, commas, colons, semicolons,
// question and exclamation marks and quotes stay outside, and so does a
// closing bracket that the link did not open ("(see example.com)").
// One pass over the text, linear in its length.
//
//   find_links("Visit example.com, or https://a.example/b?c=1.")
//   // -> {6, 17}, {22, 46}

#include <cstddef>
#include <string_view>
#include <vector>

namespace ai::provider {

struct LinkSpan {
  std::size_t start { 0 };
  std::size_t end { 0 };  // one past the last byte
  friend bool operator==(const LinkSpan&, const LinkSpan&) = default;
};

// The links of `text`, in order, as byte ranges; they never overlap.
std::vector<LinkSpan> find_links(std::string_view text);

}  // namespace ai::provider
