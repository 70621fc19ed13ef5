/*
 * Answers the character questions that need Unicode tables, through utf8proc, and builds the key
 * by which link labels are compared. The two category tests back inline wrappers that settle code
 * points below 0x80 themselves.
 */
#include "markdown/xhelper/unicode.h"

#include <cstdlib>

#include <utf8proc.h>

namespace markdown::xhelper {

// Tests category Zs alone, so a tab or line feed passed here directly gives false.
bool is_unicode_whitespace_slow(char32_t cp) {
  return utf8proc_category(static_cast<utf8proc_int32_t>(cp)) == UTF8PROC_CATEGORY_ZS;
}

bool is_unicode_punctuation_slow(char32_t cp) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_PC:
    case UTF8PROC_CATEGORY_PD:
    case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE:
    case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF:
    case UTF8PROC_CATEGORY_PO:
    case UTF8PROC_CATEGORY_SM:
    case UTF8PROC_CATEGORY_SC:
    case UTF8PROC_CATEGORY_SK:
    case UTF8PROC_CATEGORY_SO:
      return true;
    default:
      return false;
  }
}

std::string normalize_label(std::string_view label) {
  std::string collapsed;
  collapsed.reserve(label.size());
  bool pending_space = false;
  bool ascii = true;
  for (char c : label) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      // Whitespace is only noted, then written as one space before the next other character. A
      // leading run is not noted and a trailing one is never written: "  a \t b " gives "a b".
      pending_space = !collapsed.empty();
      continue;
    }
    if (pending_space) collapsed.push_back(' ');
    pending_space = false;
    if (c == '\0') {  // read as U+FFFD, like everywhere else
      collapsed += "\xEF\xBF\xBD";
      ascii = false;
      continue;
    }
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    collapsed.push_back(c);
  }
  // For pure ASCII, case folding is plain lower-casing, which saves the utf8proc call and its
  // allocation.
  if (ascii) {
    for (char& c : collapsed) c = ascii_lower(c);
    return collapsed;
  }
  utf8proc_uint8_t* folded = nullptr;
  utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(collapsed.data()),
                                    static_cast<utf8proc_ssize_t>(collapsed.size()), &folded,
                                    static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD | UTF8PROC_COMPOSE));
  if (n < 0) return collapsed;  // invalid UTF-8: compare bytes as written
  std::string result(reinterpret_cast<char*>(folded), static_cast<std::size_t>(n));
  // utf8proc_map allocates this buffer with malloc and leaves it to the caller to free.
  std::free(folded);
  return result;
}

}  // namespace markdown::xhelper
