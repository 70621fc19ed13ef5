#pragma once
// Uri: a request target parsed from text. Accepts the absolute form
// ("https://host:port/path?query"), the origin form ("/path?query"), the
// authority form ("host:port") and "*". A fragment is dropped. Bytes that
// can never appear in a URI (blanks, controls, non-ASCII) are refused.
//
//   auto uri = TRY(http_client::Uri::parse("https://example.com/v1/models"));
//   uri.scheme();  // "https"

#include <string>
#include <string_view>

#include "xstd/result.h"

namespace http_client {

class Uri {
 public:
  Uri() = default;  // "/"
  static xstd::Result<Uri> parse(std::string_view text);

  // The text form, without fragment.
  const std::string& text() const { return m_text; }
  std::string_view scheme() const { return std::string_view(m_text).substr(m_scheme_begin, m_scheme_size); }
  std::string_view authority() const { return std::string_view(m_text).substr(m_authority_begin, m_authority_size); }
  // Path and query; empty for the authority form.
  std::string_view path_and_query() const { return std::string_view(m_text).substr(m_path_begin); }
  bool is_absolute() const { return m_scheme_size > 0; }

  friend bool operator==(const Uri& a, const Uri& b) { return a.m_text == b.m_text; }

 private:
  std::string m_text { "/" };
  std::size_t m_scheme_begin { 0 };
  std::size_t m_scheme_size { 0 };
  std::size_t m_authority_begin { 0 };
  std::size_t m_authority_size { 0 };
  std::size_t m_path_begin { 0 };
};

}  // namespace http_client
