#include "markdown/xinline/autolink.h"

#include "markdown/xhelper/unicode.h"

namespace markdown::xinline {
namespace {

using namespace markdown::xhelper;

bool is_domain_char(char c) {
  return is_ascii_alnum(c) || c == '-' || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// The end of a valid domain starting at `pos`, or `pos` when there is none.
std::size_t scan_domain(std::string_view text, std::size_t pos, bool need_period) {
  std::size_t i = pos;
  std::size_t periods = 0;
  std::size_t last_underscore_segment = 0;  // segment index holding an underscore
  std::size_t segment = 1;
  bool segment_has_underscore = false;
  std::size_t segment_chars = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '.') {
      if (segment_chars == 0) break;
      if (i + 1 >= text.size() || !is_domain_char(text[i + 1])) break;
      if (segment_has_underscore) last_underscore_segment = segment;
      ++periods;
      ++segment;
      segment_has_underscore = false;
      segment_chars = 0;
      ++i;
      continue;
    }
    if (!is_domain_char(c)) break;
    if (c == '_') segment_has_underscore = true;
    ++segment_chars;
    ++i;
  }
  if (segment_has_underscore) last_underscore_segment = segment;
  if (i == pos || (need_period && periods == 0)) return pos;
  if (last_underscore_segment != 0 && last_underscore_segment + 1 >= segment) return pos;
  return i;
}

// Extends a link over its path and trims trailing punctuation.
std::size_t finish_path(std::string_view text, std::size_t start, std::size_t domain_end) {
  std::size_t end = domain_end;
  while (end < text.size()) {
    char c = text[end];
    if (c == '<' || is_space_or_tab(c) || c == '\n' || c == '\r' || c == '\0') break;
    ++end;
  }
  std::size_t opens = 0, closes = 0;
  for (std::size_t i = start; i < end; ++i) {
    if (text[i] == '(') ++opens;
    else if (text[i] == ')') ++closes;
  }
  while (end > domain_end) {
    char c = text[end - 1];
    if (c == '?' || c == '!' || c == '.' || c == ',' || c == ':' || c == '*' || c == '_' || c == '~' || c == '"' ||
        c == '\'') {
      --end;
      continue;
    }
    if (c == ')' && closes > opens) {
      --closes;
      --end;
      continue;
    }
    if (c == ';') {
      std::size_t amp = end - 1;
      while (amp > domain_end && is_ascii_alnum(text[amp - 1])) --amp;
      if (amp > domain_end && amp < end - 1 && text[amp - 1] == '&') {
        end = amp - 1;
        continue;
      }
    }
    break;
  }
  return end;
}

}  // namespace

bool is_autolink_boundary(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '*' || c == '_' || c == '~' || c == '(';
}

BareLink match_www(std::string_view text, std::size_t pos) {
  BareLink link;
  if (text.substr(pos, 4) != "www.") return link;
  std::size_t domain_end = scan_domain(text, pos, true);
  if (domain_end <= pos + 4) return link;
  link.found = true;
  link.www = true;
  link.start = pos;
  link.end = finish_path(text, pos, domain_end);
  return link;
}

BareLink match_scheme(std::string_view text, std::size_t colon, std::size_t earliest) {
  BareLink link;
  if (text.substr(colon, 3) != "://") return link;
  std::size_t start = std::string_view::npos;
  for (std::string_view scheme : { "https", "http", "ftp" }) {
    if (colon < earliest + scheme.size()) continue;
    std::size_t s = colon - scheme.size();
    bool same = true;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (ascii_lower(text[s + i]) != scheme[i]) same = false;
    if (same && (s == 0 || is_autolink_boundary(text[s - 1]))) {
      start = s;
      break;
    }
  }
  if (start == std::string_view::npos) return link;
  std::size_t domain_end = scan_domain(text, colon + 3, false);
  if (domain_end == colon + 3) return link;
  link.found = true;
  link.start = start;
  link.end = finish_path(text, start, domain_end);
  return link;
}

bool is_email_local_char(char c) { return is_ascii_alnum(c) || c == '.' || c == '-' || c == '_' || c == '+'; }

BareLink match_email(std::string_view text, std::size_t at, std::size_t earliest) {
  BareLink link;
  std::size_t s = at;
  while (s > earliest && is_email_local_char(text[s - 1])) --s;
  if (s == at) return link;
  std::size_t i = at + 1;
  std::size_t periods = 0;
  std::size_t last_good = at + 1;
  while (i < text.size()) {
    char c = text[i];
    if (is_ascii_alnum(c) || c == '-' || c == '_') {
      ++i;
      last_good = i;
    } else if (c == '.' && i + 1 < text.size() && is_ascii_alnum(text[i + 1])) {
      ++periods;
      ++i;
    } else {
      break;
    }
  }
  std::size_t end = last_good;
  if (end == at + 1 || periods == 0) return link;
  char last = text[end - 1];
  if (last == '-' || last == '_') return link;
  link.found = true;
  link.email = true;
  link.start = s;
  link.end = end;
  return link;
}

}  // namespace markdown::xinline
