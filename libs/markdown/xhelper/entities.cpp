/*
 * Turns Markdown source text into the text it stands for, replacing "&...;" references and
 * dropping the backslash before escaped ASCII punctuation. unescape walks the text once and hands
 * each unescaped '&' to scan_entity, which appends the result itself and says where to go on, or
 * returns 0 with nothing appended, so that the '&' is kept as written. needs_unescape is a cheap
 * test for whether that walk could matter.
 */
#include "markdown/xhelper/entities.h"

#include <algorithm>
#include <iterator>

#include "markdown/xhelper/unicode.h"
#include "xstd/string_utf.h"

namespace markdown::xhelper {
namespace {

struct Entity {
  std::string_view name;
  std::string_view value;
};

constexpr Entity kEntities[] = {
#include "markdown/xhelper/entity_table.inc"
};

}  // namespace

std::size_t scan_entity(std::string_view text, std::size_t pos, std::string& out) {
  std::size_t i = pos + 1;
  if (i >= text.size()) return 0;
  if (text[i] == '#') {
    ++i;
    bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    std::size_t digits_start = i;
    std::uint32_t value = 0;
    // Six hex digits reach at most 0xFFFFFF and seven decimal ones 9999999, so `value` cannot
    // overflow. One digit more is left where the ';' must be and fails the reference.
    std::size_t max_digits = hex ? 6 : 7;
    while (i < text.size() && i - digits_start < max_digits) {
      char c = text[i];
      int d = -1;
      if (is_ascii_digit(c)) d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) break;
      value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      ++i;
    }
    if (i == digits_start || i >= text.size() || text[i] != ';') return 0;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = 0xFFFD;
    xstd::string_utf::append_char(out, value);
    return i + 1;
  }
  std::size_t name_start = i;
  while (i < text.size() && i - name_start < 32 && is_ascii_alnum(text[i])) ++i;
  if (i == name_start || i >= text.size() || text[i] != ';') return 0;
  std::string_view name = text.substr(name_start, i - name_start);
  // The binary search needs the table sorted by name in byte order; an entry out of order may not
  // be found.
  auto it = std::lower_bound(std::begin(kEntities), std::end(kEntities), name,
                             [](const Entity& e, std::string_view n) { return e.name < n; });
  if (it == std::end(kEntities) || it->name != name) return 0;
  out.append(it->value);
  return i + 1;
}

bool needs_unescape(std::string_view text) {
  // A plain loop: find_first_of searches the set once per character.
  for (char c : text)
    if (c == '\\' || c == '&') return true;
  return false;
}

std::string unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size() && is_ascii_punctuation(static_cast<unsigned char>(text[i + 1]))) {
      out.push_back(text[i + 1]);
      i += 2;
    } else if (c == '&') {
      // What gets appended is not scanned again: "&#38;lt;" becomes "&lt;" and stays so.
      std::size_t end = scan_entity(text, i, out);
      if (end) {
        i = end;
      } else {
        out.push_back(c);
        ++i;
      }
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

}  // namespace markdown::xhelper
