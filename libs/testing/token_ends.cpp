/*
 * Cuts text in one pass into exclusive end offsets, the last equal to the text's size.
 */
#include "testing/token_ends.h"

namespace testing_support {

std::vector<std::size_t> token_ends(std::string_view text) {
  // Bytes with the high bit set count as word characters, so a UTF-8 sequence is not split.
  auto word = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c & 0x80); };
  std::vector<std::size_t> ends;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && word(text[i])) {
      while (i < text.size() && word(text[i])) ++i;
    } else if (i < text.size()) {
      ++i;
    }
    // Trailing spaces form a piece of their own: "a  " gives 1, 3.
    ends.push_back(i);
  }
  return ends;
}

}  // namespace testing_support
