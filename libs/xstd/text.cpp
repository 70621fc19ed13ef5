/*
 * Shortens texts through one shared helper, with the limit fixed by each wrapper, and classifies
 * single code points by ASCII tests, then block ranges, then three lone marks.
 */
#include "xstd/text.h"

#include <string_view>

#include "xstd/string_utf.h"

namespace xstd {

std::optional<std::string> option_truncate_96_ellipsis(const std::optional<SharedString>& text) {
  // An absent text stays absent rather than becoming an empty string.
  if (!text) return std::nullopt;
  return string_utf::truncate_chars_ellipsis(text->view(), 96);
}

std::string shared_string_truncate_96_ellipsis(const SharedString& text) {
  return string_utf::truncate_chars_ellipsis(text.view(), 96);
}

std::string shared_string_truncate_5_ellipsis(const SharedString& text) {
  return string_utf::truncate_chars_ellipsis(text.view(), 5);
}

bool is_word_char(char32_t c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  // Every remaining ASCII character is decided here, so the cast to char loses nothing; 0 is not
  // found, as the view excludes the terminator.
  if (c < 0x80) return std::string_view("#$%',-.:=@^_~").find(static_cast<char>(c)) != std::string_view::npos;
  struct Block {
    char32_t first, last;
  };
  static constexpr Block kBlocks[] = {
    { 0x00C0, 0x024F },  // Latin-1 letters, Latin Extended-A and -B
    { 0x0300, 0x036F },  // combining diacritical marks
    { 0x0400, 0x04FF },  // Cyrillic
    { 0x0980, 0x09FF },  // Bengali
    { 0x1E00, 0x1EFF },  // Latin Extended Additional
  };
  for (const auto& block : kBlocks)
    if (c >= block.first && c <= block.last) return true;
  return c == 0x2018 || c == 0x2019 || c == 0x22EF;
}

}  // namespace xstd
