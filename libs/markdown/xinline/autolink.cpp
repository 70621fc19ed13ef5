#include "markdown/xinline/autolink.h"

#include "markdown/xhelper/unicode.h"

namespace markdown::xinline {
namespace {

using namespace markdown::xhelper;

// A NUL stands for the U+FFFD it is read as, which a domain may hold.
bool is_domain_char(char c) {
  return is_ascii_alnum(c) || c == '-' || c == '_' || static_cast<unsigned char>(c) >= 0x80 || c == '\0';
}

// The end of a valid domain starting at `pos`, or `pos` when there is none.
constexpr std::size_t npos = std::string_view::npos;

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
    if (c == '<' || is_space_or_tab(c) || c == '\n' || c == '\r') break;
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

// The end of the link from `start` whose domain starts at `pos`, or npos.
// Underscores ending the domain are trailing punctuation when nothing of
// the link follows them: the domain is valid without them.
std::size_t domain_and_path(std::string_view text, std::size_t start, std::size_t pos, bool need_period,
                            std::size_t min_end) {
  std::size_t domain_end = scan_domain(text, pos, need_period);
  if (domain_end > min_end) return finish_path(text, start, domain_end);
  std::size_t raw = pos;
  while (raw < text.size() && (is_domain_char(text[raw]) || text[raw] == '.')) ++raw;
  std::size_t trimmed = raw;
  while (trimmed > pos && text[trimmed - 1] == '_') --trimmed;
  if (trimmed == raw || trimmed <= min_end) return npos;
  if (scan_domain(text.substr(0, trimmed), pos, need_period) != trimmed) return npos;
  if (finish_path(text, start, trimmed) != trimmed) return npos;
  return trimmed;
}

}  // namespace

bool is_autolink_boundary(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '*' || c == '_' || c == '~' || c == '(';
}

BareLink match_www(std::string_view text, std::size_t pos) {
  BareLink link;
  if (text.substr(pos, 4) != "www.") return link;
  std::size_t end = domain_and_path(text, pos, pos, true, pos + 4);
  if (end == npos) return link;
  link.found = true;
  link.www = true;
  link.start = pos;
  link.end = end;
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
    // Any byte but a letter may come before the scheme (a quote, say).
    if (same && (s == 0 || !is_ascii_alpha(text[s - 1]))) {
      start = s;
      break;
    }
  }
  if (start == std::string_view::npos) return link;
  std::size_t end = domain_and_path(text, start, colon + 3, false, colon + 3);
  if (end == npos) return link;
  link.found = true;
  link.start = start;
  link.end = end;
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
  // Underscores ending the domain may close emphasis around the address;
  // whether they do is known only later (`closer`).
  std::size_t closer = end;
  while (end > at + 1 && text[end - 1] == '_') --end;
  if (end == at + 1 || periods == 0 || text[at + 1] == '.') return link;
  if (text[end - 1] == '-' || text[end - 1] == '_' || text[end - 1] == '.') return link;
  // A second "@", or an escaped byte that the domain would take, leaves no
  // address.
  if (closer < text.size() && text[closer] == '@') return link;
  if (closer + 1 < text.size() && text[closer] == '\\' &&
      (text[closer + 1] == '_' || text[closer + 1] == '-' || text[closer + 1] == '@')) {
    return link;
  }
  if (closer != end) link.closer = end;
  link.found = true;
  link.email = true;
  link.start = s;
  link.end = end;
  return link;
}

}  // namespace markdown::xinline
