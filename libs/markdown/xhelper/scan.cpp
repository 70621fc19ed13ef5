/*
 * Forward scanners that decide whether a Markdown or HTML construct starts at an index and where
 * it ends. The only state kept between calls is the HtmlScanMemo that scan_inline_html updates;
 * content and e-mail outputs are written only on success. Tags are put together from the name,
 * attribute and whitespace helpers, and scan_inline_html picks the scanner by the bytes after '<'.
 * The label, destination and title scanners step over a backslash and the ASCII punctuation after
 * it as one unit, so an escaped closer does not end them.
 */
#include "markdown/xhelper/scan.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "markdown/xhelper/unicode.h"

namespace markdown::xhelper {
namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

// Spaces, tabs and at most one line ending, as between tag attributes.
std::size_t skip_tag_whitespace(std::string_view s, std::size_t pos) {
  return skip_spaces_one_newline(s, pos);
}

std::size_t scan_tag_name(std::string_view s, std::size_t pos) {
  if (pos >= s.size() || !is_ascii_alpha(s[pos])) return npos;
  ++pos;
  while (pos < s.size() && (is_ascii_alnum(s[pos]) || s[pos] == '-')) ++pos;
  return pos;
}

std::size_t scan_attribute(std::string_view s, std::size_t pos) {
  // Requires leading whitespace; `pos` is just after the previous token.
  std::size_t i = skip_tag_whitespace(s, pos);
  if (i == pos) return npos;
  if (i >= s.size()) return npos;
  char c = s[i];
  if (!(is_ascii_alpha(c) || c == '_' || c == ':')) return npos;
  ++i;
  while (i < s.size() && (is_ascii_alnum(s[i]) || s[i] == '_' || s[i] == '.' || s[i] == ':' || s[i] == '-')) ++i;
  std::size_t name_end = i;
  std::size_t j = skip_tag_whitespace(s, i);
  // Without '=' the whitespace just skipped is given back, because the next attribute must start
  // with some: in <a b c> the result is the index right after b.
  if (j >= s.size() || s[j] != '=') return name_end;
  j = skip_tag_whitespace(s, j + 1);
  if (j >= s.size()) return npos;
  char q = s[j];
  if (q == '"' || q == '\'') {
    std::size_t close = s.find(q, j + 1);
    if (close == npos) return npos;
    return close + 1;
  }
  std::size_t k = j;
  while (k < s.size()) {
    char v = s[k];
    if (v == ' ' || v == '\t' || v == '\n' || v == '\r' || v == '\f' || v == '"' || v == '\'' || v == '=' ||
        v == '<' || v == '>' || v == '`')
      break;
    ++k;
  }
  if (k == j) return npos;
  return k;
}

}  // namespace

std::size_t skip_spaces_one_newline(std::string_view s, std::size_t pos) {
  while (pos < s.size() && is_space_or_tab(s[pos])) ++pos;
  if (pos < s.size() && is_line_end(s[pos])) {
    // CR LF counts as one line ending. A second line ending is left in place, so a blank line is
    // not skipped.
    if (s[pos] == '\r' && pos + 1 < s.size() && s[pos + 1] == '\n') ++pos;
    ++pos;
    while (pos < s.size() && is_space_or_tab(s[pos])) ++pos;
  }
  return pos;
}

std::size_t scan_link_label(std::string_view s, std::size_t pos) {
  std::size_t i = pos + 1;
  bool non_blank = false;
  // The ']' may sit at offset 999 from the first content byte, so 999 bytes of content pass; with
  // 1000 the loop ends before reaching it.
  while (i < s.size() && i - (pos + 1) <= 999) {
    char c = s[i];
    if (c == ']') {
      if (!non_blank || i - (pos + 1) > 999) return npos;
      return i + 1;
    }
    if (c == '[') return npos;
    if (c == '\\' && i + 1 < s.size() && is_ascii_punctuation(static_cast<unsigned char>(s[i + 1]))) {
      non_blank = true;
      i += 2;
      continue;
    }
    if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r')) non_blank = true;
    ++i;
  }
  return npos;
}

std::size_t scan_link_destination(std::string_view s, std::size_t pos, std::size_t& content_start,
                                  std::size_t& content_end, bool* has_escapes) {
  if (pos >= s.size()) return npos;
  // After a '<' there is no falling back to the bare form: a line ending, another '<' or a missing
  // '>' fails the whole destination.
  if (s[pos] == '<') {
    if (has_escapes) *has_escapes = true;
    std::size_t i = pos + 1;
    while (i < s.size()) {
      char c = s[i];
      if (c == '>') {
        content_start = pos + 1;
        content_end = i;
        return i + 1;
      }
      if (c == '<' || is_line_end(c)) return npos;
      if (c == '\\' && i + 1 < s.size() && is_ascii_punctuation(static_cast<unsigned char>(s[i + 1]))) {
        i += 2;
        continue;
      }
      ++i;
    }
    return npos;
  }
  // Bytes that need a closer look; U+0000 reads as U+FFFD, which is no
  // control character.
  static constexpr auto kStop = [] {
    std::array<bool, 256> stop {};
    for (int c = 1; c <= 0x20; ++c) stop[static_cast<std::size_t>(c)] = true;
    stop[0x7F] = stop['\\'] = stop['&'] = stop['('] = stop[')'] = true;
    return stop;
  }();
  std::size_t i = pos;
  int depth = 0;
  bool escapes = false;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (!kStop[c]) {
#if defined(__SSE2__)
      // Destinations are mostly plain URL bytes: look 16 at a time for any
      // byte up to ')', a backslash or DEL (a superset of the stop bytes).
      while (i + 16 <= s.size()) {
        // SSE2 compares bytes as signed only. Flipping the top bit of both sides gives the
        // unsigned order: ')' (0x29) becomes -87, below the limit of -86, while '*' becomes -86
        // and 0xC3 becomes 67, so neither is caught.
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        __m128i low = _mm_cmplt_epi8(_mm_xor_si128(v, _mm_set1_epi8(static_cast<char>(0x80))),
                                     _mm_set1_epi8(static_cast<char>(0x2A ^ 0x80)));
        __m128i any = _mm_or_si128(low, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')),
                                                     _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F))));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(any));
        if (mask != 0) {
          i += static_cast<std::size_t>(std::countr_zero(mask));
          break;
        }
        i += 16;
      }
      // The vector test also catches harmless bytes such as '%' (0x25). Stepping over one here is
      // what keeps the outer loop moving; otherwise the next round would find the same byte at
      // offset 0 for ever. It also handles the last bytes, fewer than 16, one at a time.
      if (i < s.size() && !kStop[static_cast<unsigned char>(s[i])]) ++i;
#else
      ++i;
#endif
      continue;
    }
    if (c == '&') {
      escapes = true;
      ++i;
      continue;
    }
    if (c == '\\') escapes = true;
    if (c == '\\' && i + 1 < s.size() && is_ascii_punctuation(static_cast<unsigned char>(s[i + 1]))) {
      i += 2;
      continue;
    }
    // U+0000 reads as U+FFFD, which is no control character.
    if ((c <= 0x20 && c != 0) || c == 0x7F) break;
    // A ')' with no open partner ends the run without being consumed, which leaves it to close the
    // surrounding link: "a(b)c)" gives "a(b)c". A 33rd nested '(' fails.
    if (c == '(') {
      if (++depth > 32) return npos;
    } else if (c == ')') {
      if (depth == 0) break;
      --depth;
    }
    ++i;
  }
  if (i == pos || depth != 0) return npos;
  content_start = pos;
  content_end = i;
  if (has_escapes) *has_escapes = escapes;
  return i;
}

std::size_t scan_link_title(std::string_view s, std::size_t pos, std::size_t& content_start,
                            std::size_t& content_end) {
  if (pos >= s.size()) return npos;
  char open = s[pos];
  char close;
  if (open == '"' || open == '\'') close = open;
  else if (open == '(') close = ')';
  else return npos;
  std::size_t i = pos + 1;
  bool line_blank = false;  // only whitespace since the last line ending
  while (i < s.size()) {
    char c = s[i];
    if (c == close) {
      content_start = pos + 1;
      content_end = i;
      return i + 1;
    }
    if (open == '(' && c == '(') return npos;
    if (c == '\\' && i + 1 < s.size() && is_ascii_punctuation(static_cast<unsigned char>(s[i + 1]))) {
      line_blank = false;
      i += 2;
      continue;
    }
    // The flag starts false, so a title may open with a line ending; a second one with only
    // whitespace between fails. CR leaves the flag alone, so CR LF pairs behave like single line
    // feeds.
    if (c == '\n') {
      if (line_blank) return npos;  // a title holds no blank line
      line_blank = true;
    } else if (!(c == ' ' || c == '\t' || c == '\r')) {
      line_blank = false;
    }
    ++i;
  }
  return npos;
}

std::size_t scan_autolink(std::string_view s, std::size_t pos, bool& email) {
  std::size_t i = pos + 1;
  // URI: scheme of 2 to 32 characters, ':', then no spaces, controls, < or >.
  if (i < s.size() && is_ascii_alpha(s[i])) {
    // The scan may take 33 characters, one over the limit, so that an overlong scheme shows by its
    // length.
    std::size_t j = i + 1;
    while (j < s.size() && j - i < 33 && (is_ascii_alnum(s[j]) || s[j] == '+' || s[j] == '.' || s[j] == '-')) ++j;
    std::size_t scheme_len = j - i;
    if (j < s.size() && s[j] == ':' && scheme_len >= 2 && scheme_len <= 32) {
      std::size_t k = j + 1;
      while (k < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[k]);
        if (c == '>') {
          email = false;
          return k + 1;
        }
        if (c <= 0x20 || c == '<' || c == 0x7F) break;
        ++k;
      }
    }
  }
  // E-mail address.
  static constexpr std::string_view kLocal = ".!#$%&'*+/=?^_`{|}~-";
  std::size_t j = i;
  while (j < s.size() && (is_ascii_alnum(s[j]) || kLocal.find(s[j]) != std::string_view::npos)) ++j;
  if (j == i || j >= s.size() || s[j] != '@') return npos;
  std::size_t k = j + 1;
  for (;;) {
    std::size_t label_start = k;
    while (k < s.size() && k - label_start < 63 && (is_ascii_alnum(s[k]) || s[k] == '-')) ++k;
    // A label starts and ends with a letter or digit, and an empty one, as after a final '.',
    // fails. A 64th label character is left unread and fails the test for '>' below. One label
    // without any '.' is enough.
    if (k == label_start || !is_ascii_alnum(s[label_start]) || !is_ascii_alnum(s[k - 1])) return npos;
    if (k < s.size() && s[k] == '.') {
      ++k;
      continue;
    }
    break;
  }
  if (k >= s.size() || s[k] != '>') return npos;
  email = true;
  return k + 1;
}

std::size_t scan_open_tag(std::string_view s, std::size_t pos) {
  std::size_t i = scan_tag_name(s, pos + 1);
  if (i == npos) return npos;
  for (;;) {
    std::size_t next = scan_attribute(s, i);
    // Either the attributes are over or one is malformed; the bytes at `i` tell which. For <a b=>
    // `i` is still right after a, so the code below meets b instead of '>' and fails.
    if (next == npos) break;
    i = next;
  }
  i = skip_tag_whitespace(s, i);
  if (i < s.size() && s[i] == '/') ++i;
  if (i < s.size() && s[i] == '>') return i + 1;
  return npos;
}

std::size_t scan_closing_tag(std::string_view s, std::size_t pos) {
  if (pos + 1 >= s.size() || s[pos + 1] != '/') return npos;
  std::size_t i = scan_tag_name(s, pos + 2);
  if (i == npos) return npos;
  i = skip_tag_whitespace(s, i);
  if (i < s.size() && s[i] == '>') return i + 1;
  return npos;
}

std::size_t scan_inline_html(std::string_view s, std::size_t pos, HtmlScanMemo& memo) {
  if (pos + 1 >= s.size()) return npos;
  char c = s[pos + 1];
  if (is_ascii_alpha(c)) return scan_open_tag(s, pos);
  if (c == '/') return scan_closing_tag(s, pos);
  // The memo keeps the lowest index from which a search failed, as every search from there on must
  // fail too. If "<!--" at 10 has no end, 14 is stored, and an opener at 50 returns at once. The
  // indexes belong to one text, so a memo must not be carried over to another.
  auto find_from = [&](std::size_t from, std::string_view needle, std::size_t& memo_after) -> std::size_t {
    if (memo_after != npos && from >= memo_after) return npos;
    std::size_t found = s.find(needle, from);
    if (found == npos) {
      if (memo_after == npos || from < memo_after) memo_after = from;
      return npos;
    }
    return found + needle.size();
  };
  if (c == '?') return find_from(pos + 2, "?>", memo.no_pi_end_after);
  if (c != '!') return npos;
  std::string_view rest = s.substr(pos + 2);
  if (rest.starts_with("--")) {
    // In these two short comments the closing hyphens overlap the opening ones, so the search from
    // pos + 4 would miss their end and run on to a later "-->".
    if (rest.starts_with("-->")) return pos + 5;
    if (rest.starts_with("--->")) return pos + 6;
    return find_from(pos + 4, "-->", memo.no_comment_end_after);
  }
  if (rest.starts_with("[CDATA[")) return find_from(pos + 9, "]]>", memo.no_cdata_end_after);
  if (!rest.empty() && is_ascii_alpha(rest[0])) return find_from(pos + 3, ">", memo.no_decl_end_after);
  return npos;
}

}  // namespace markdown::xhelper
