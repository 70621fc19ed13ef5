#include "link-finder/link_finder.h"

#include <algorithm>
#include <optional>

#include "xstd/string_utf.h"

namespace link_finder {

namespace {

bool is_ascii_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_scheme_char(char c) { return is_ascii_alnum(c) || c == '+' || c == '-' || c == '.'; }

// Non-ASCII characters that can be part of an internationalised domain name:
// everything except white space and the punctuation blocks.
bool is_domain_code_point(char32_t c) {
  if (c < 0x80) return false;
  if (c == 0x85 || c == 0xA0 || c == 0xFFFD) return false;
  if (c >= 0xA1 && c <= 0xBF) return false;  // Latin-1 punctuation and signs
  if (c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x206F) return false;  // general punctuation, spaces
  if (c >= 0x3000 && c <= 0x303F) return false;  // CJK symbols and punctuation
  if (c >= 0xFF00 && c <= 0xFF0F) return false;  // full-width punctuation
  if (c == 0x1680 || c == 0xFEFF) return false;
  return true;
}

class Scanner {
 public:
  Scanner(std::string_view text, Options options) : m_text(text), m_options(options) {}

  std::vector<LinkSpan> run() {
    std::vector<LinkSpan> links;
    std::size_t i = 0;
    while (i < m_text.size()) {
      std::optional<LinkSpan> link;
      if (m_text[i] == ':' && m_text.substr(i, 3) == "://") {
        link = scheme_link(i);
      } else if (m_text[i] == '@' && m_options.emails) {
        link = email(i);
      } else if (m_text[i] == '.' && m_options.bare_domains) {
        // NOTE: every later dot of a rejected name leads back to the same
        // start and the same verdict, so the scan resumes after the name;
        // this keeps long dotted runs linear.
        std::size_t resume = i + 1;
        link = bare_link(i, resume);
        if (!link) {
          i = std::max(resume, i + 1);
          continue;
        }
      }
      if (link) {
        links.push_back(*link);
        m_floor = link->end;
        i = link->end;
      } else {
        ++i;
      }
    }
    return links;
  }

 private:
  // The length of the domain character at `pos`, or 0.
  std::size_t domain_char(std::size_t pos) const {
    if (pos >= m_text.size()) return 0;
    char c = m_text[pos];
    if (is_ascii_alnum(c) || c == '-') return 1;
    if (static_cast<unsigned char>(c) < 0x80) return 0;
    char32_t cp;
    std::size_t length = xstd::string_utf::decode_char(m_text, pos, cp);
    return is_domain_code_point(cp) ? length : 0;
  }

  // The start of the domain character that ends at `end`, or npos.
  std::size_t domain_char_before(std::size_t end) const {
    if (end == 0) return std::string_view::npos;
    std::size_t begin = end - 1;
    while (begin > 0 && (static_cast<unsigned char>(m_text[begin]) & 0xC0) == 0x80 && end - begin < 4) --begin;
    return domain_char(begin) == end - begin ? begin : std::string_view::npos;
  }

  struct Host {
    std::size_t end;
    bool valid;  // a dotted name with a proper top-level label, or an IPv4 address
    std::size_t top_label_length;
    bool ipv4;
  };

  // Reads labels separated by single dots from `pos`. A trailing dot or a
  // dot before a non-label character is left out.
  Host host(std::size_t pos) const {
    std::size_t end = pos;
    int labels = 0;
    bool last_numeric = false;
    std::size_t last_length = 0;
    bool all_numeric = true;
    bool bad_hyphen = false;
    std::size_t cursor = pos;
    while (true) {
      std::size_t label_start = cursor;
      bool numeric = true;
      while (std::size_t length = domain_char(cursor)) {
        if (!is_digit(m_text[cursor])) numeric = false;
        cursor += length;
      }
      if (cursor == label_start) break;
      if (m_text[label_start] == '-' || m_text[cursor - 1] == '-') bad_hyphen = true;
      ++labels;
      last_numeric = numeric;
      last_length = cursor - label_start;
      all_numeric = all_numeric && numeric;
      end = cursor;
      if (cursor < m_text.size() && m_text[cursor] == '.' && domain_char(cursor + 1) > 0) {
        ++cursor;
      } else {
        break;
      }
    }
    bool ipv4 = all_numeric && labels == 4;
    bool dotted = labels >= 2 && !last_numeric;
    return { end, !bad_hyphen && (ipv4 || dotted), last_length, ipv4 };
  }

  // After the host: an optional port, then a path, query or fragment.
  std::size_t rest(std::size_t pos) const {
    if (pos < m_text.size() && m_text[pos] == ':' && pos + 1 < m_text.size() && is_digit(m_text[pos + 1])) {
      std::size_t cursor = pos + 1;
      while (cursor < m_text.size() && is_digit(m_text[cursor])) ++cursor;
      pos = cursor;
    }
    if (pos >= m_text.size()) return pos;
    char c = m_text[pos];
    if (c != '/' && c != '?' && c != '#') return pos;
    return trim_end(pos, path_end(pos));
  }

  // Scans path characters, keeping brackets balanced: a closing bracket the
  // link did not open ends it.
  std::size_t path_end(std::size_t pos) const {
    int round = 0;
    int square = 0;
    int curly = 0;
    std::size_t cursor = pos;
    while (cursor < m_text.size()) {
      auto byte = static_cast<unsigned char>(m_text[cursor]);
      if (byte < 0x80) {
        char c = static_cast<char>(byte);
        if (byte <= 0x20 || byte == 0x7F || c == '<' || c == '>' || c == '"' || c == '`' || c == '\\' || c == '^' ||
            c == '|') {
          break;
        }
        if (c == '(') ++round;
        if (c == '[') ++square;
        if (c == '{') ++curly;
        if ((c == ')' && --round < 0) || (c == ']' && --square < 0) || (c == '}' && --curly < 0)) break;
        ++cursor;
        continue;
      }
      char32_t cp;
      std::size_t length = xstd::string_utf::decode_char(m_text, cursor, cp);
      if (cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200B) || cp == 0x2028 ||
          cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000 || cp == 0xFFFD) {
        break;
      }
      cursor += length;
    }
    return cursor;
  }

  // Drops the punctuation that ends a sentence rather than the link.
  std::size_t trim_end(std::size_t floor, std::size_t end) const {
    while (end > floor) {
      char c = m_text[end - 1];
      if (c == '.' || c == ',' || c == ':' || c == ';' || c == '!' || c == '?' || c == '\'') {
        --end;
      } else {
        break;
      }
    }
    return end;
  }

  // "scheme://host..." around the "://" at `colon`.
  std::optional<LinkSpan> scheme_link(std::size_t colon) const {
    std::size_t start = colon;
    while (start > m_floor && is_scheme_char(m_text[start - 1])) --start;
    while (start < colon && !((m_text[start] >= 'A' && m_text[start] <= 'Z') || (m_text[start] >= 'a' && m_text[start] <= 'z'))) {
      ++start;
    }
    if (start == colon) return std::nullopt;
    std::size_t cursor = colon + 3;
    // Optional user information up to one '@' before the host.
    std::size_t at = cursor;
    while (at < m_text.size()) {
      char c = m_text[at];
      if (c == '@') break;
      if (!(is_ascii_alnum(c) || std::string_view("-._~!$&'()*+,;=:%").find(c) != std::string_view::npos)) break;
      ++at;
    }
    if (at < m_text.size() && m_text[at] == '@') cursor = at + 1;
    std::size_t host_end;
    if (cursor < m_text.size() && m_text[cursor] == '[') {
      std::size_t close = cursor + 1;
      while (close < m_text.size() && (is_ascii_alnum(m_text[close]) || m_text[close] == ':' || m_text[close] == '.')) {
        ++close;
      }
      if (close >= m_text.size() || m_text[close] != ']' || close == cursor + 1) return std::nullopt;
      host_end = close + 1;
    } else {
      Host parsed = host(cursor);
      if (parsed.end == cursor) return std::nullopt;
      // With a scheme a single name such as "localhost" is a host too.
      bool single_label = m_text.substr(cursor, parsed.end - cursor).find('.') == std::string_view::npos;
      if (!parsed.valid && !single_label) return std::nullopt;
      if (single_label && is_digit(m_text[cursor]) && !parsed.valid) {
        bool numeric = true;
        for (std::size_t k = cursor; k < parsed.end; ++k) numeric = numeric && is_digit(m_text[k]);
        if (numeric) return std::nullopt;
      }
      host_end = parsed.end;
    }
    if (host_end < m_text.size() && m_text[host_end] == '@') return std::nullopt;
    return LinkSpan { start, rest(host_end), LinkKind::Url };
  }

  // "example.org/..." around the dot at `dot`, without a scheme.
  std::optional<LinkSpan> bare_link(std::size_t dot, std::size_t& resume) const {
    std::size_t start = dot;
    // Walk back over labels and the dots between them.
    while (start > m_floor) {
      std::size_t before = domain_char_before(start);
      if (before != std::string_view::npos && before >= m_floor) {
        start = before;
      } else if (m_text[start - 1] == '.' && start - 1 > m_floor && domain_char_before(start - 1) != std::string_view::npos) {
        --start;
      } else {
        break;
      }
    }
    if (start == dot) return std::nullopt;
    Host parsed = host(start);
    resume = parsed.end;
    if (start > 0) {
      char before = m_text[start - 1];
      // Part of an e-mail address, a path, a word or another token.
      if (before == '@' || before == '/' || before == '\\' || before == ':' || before == '.' || before == '_' ||
          before == '-' || before == '%' || before == '&' || before == '=' || before == '+' || before == '#') {
        return std::nullopt;
      }
    }
    // NOTE: a one-letter top label is an abbreviation ("e.g."), not a domain.
    if (!parsed.valid || parsed.end <= dot || (parsed.top_label_length < 2 && !parsed.ipv4)) return std::nullopt;
    if (parsed.end < m_text.size() && m_text[parsed.end] == '@') return std::nullopt;
    return LinkSpan { start, rest(parsed.end), LinkKind::Url };
  }

  // "local@host.tld" around the '@' at `at`: a local part of the usual
  // address characters, a host of at least two labels.
  std::optional<LinkSpan> email(std::size_t at) const {
    auto is_local = [](char c) {
      return is_ascii_alnum(c) || std::string_view(".!#$%&'*+/=?^_`{|}~-").find(c) != std::string_view::npos;
    };
    std::size_t start = at;
    while (start > m_floor && is_local(m_text[start - 1])) --start;
    while (start < at && m_text[start] == '.') ++start;
    if (start == at) return std::nullopt;
    Host parsed = host(at + 1);
    bool dotted = m_text.substr(at + 1, parsed.end - at - 1).find('.') != std::string_view::npos;
    if (!parsed.valid || !dotted || parsed.ipv4) return std::nullopt;
    if (parsed.end < m_text.size() && m_text[parsed.end] == '@') return std::nullopt;
    return LinkSpan { start, parsed.end, LinkKind::Email };
  }

  std::string_view m_text;
  Options m_options;
  std::size_t m_floor { 0 };
};

}  // namespace

std::vector<LinkSpan> find_links(std::string_view text, Options options) { return Scanner(text, options).run(); }

}  // namespace link_finder
