/*
 * Parses a request target into one stored string and offsets into it, from which the accessors cut
 * the scheme, authority and path. The bytes are checked first, then the fragment is cut, and then
 * the form is chosen: "*", a leading slash, an authority alone, or a scheme with an authority. The
 * offsets count in the stored text, so they must be set in step with building it.
 */
#include "http-client/uri.h"

namespace http_client {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Printable ASCII only: no blank, control, DEL or non-ASCII byte.
bool is_uri_byte(char c) {
  auto b = static_cast<unsigned char>(c);
  return b > 0x20 && b < 0x7f;
}

bool is_authority_byte(char c) {
  if (is_alpha(c) || is_digit(c)) return true;
  switch (c) {
    case '-': case '.': case '_': case '~': case '%': case '!': case '$': case '&': case '\'': case '(':
    case ')': case '*': case '+': case ',': case ';': case '=': case ':': case '@': case '[': case ']':
      return true;
    default:
      return false;
  }
}

bool is_scheme(std::string_view s) {
  if (s.empty() || !is_alpha(s[0])) return false;
  for (char c : s)
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

}  // namespace

xstd::Result<Uri> Uri::parse(std::string_view text) {
  if (text.empty()) return xstd::error("empty string");
  for (char c : text)
    if (!is_uri_byte(c)) return xstd::error("invalid uri character");
  // Cut after the byte check, so a blank inside the fragment still refuses the whole text.
  if (auto hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
  if (text.empty()) return xstd::error("invalid format");

  Uri uri;
  // For "*" and for a leading slash the offsets stay 0, which makes the whole text the path and
  // leaves scheme and authority empty.
  if (text == "*") {
    uri.m_text = "*";
    return uri;
  }
  if (text[0] == '/') {
    uri.m_text = std::string(text);
    return uri;
  }

  std::size_t scheme_end = text.find("://");
  std::string_view rest = text;
  if (scheme_end != std::string_view::npos) {
    if (!is_scheme(text.substr(0, scheme_end))) return xstd::error("invalid scheme");
    rest = text.substr(scheme_end + 3);
  }
  std::size_t authority_end = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, authority_end);
  if (authority.empty()) return xstd::error("invalid authority");
  for (char c : authority)
    if (!is_authority_byte(c)) return xstd::error("invalid authority");
  // Without an at sign both searches give npos, and with one they give the same place; only two or
  // more differ.
  if (authority.find('@') != authority.rfind('@')) return xstd::error("invalid authority");
  std::string_view path = authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);

  if (scheme_end == std::string_view::npos) {
    // The authority form carries no path.
    if (!path.empty()) return xstd::error("invalid format");
    uri.m_text = std::string(authority);
    uri.m_authority_size = authority.size();
    // Points at the end of the text, so path_and_query is empty.
    uri.m_path_begin = uri.m_text.size();
    return uri;
  }

  uri.m_text.clear();
  uri.m_text.append(text.substr(0, scheme_end)).append("://").append(authority);
  uri.m_scheme_size = scheme_end;
  uri.m_authority_begin = scheme_end + 3;
  uri.m_authority_size = authority.size();
  // Taken before the slash is added, so that the slash counts as part of the path.
  uri.m_path_begin = uri.m_text.size();
  if (path.empty() || path[0] == '?') uri.m_text.push_back('/');
  uri.m_text.append(path);
  return uri;
}

}  // namespace http_client
