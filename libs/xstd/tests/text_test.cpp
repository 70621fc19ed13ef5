/*
 * Pins the exact limits of the shortening wrappers and the edges of the word-character set. Texts
 * at the limit must come back unchanged, and longer ones must be cut there.
 */
#include "xstd/text.h"

#include <gtest/gtest.h>

namespace {

using xstd::SharedString;

TEST(Text, ShorteningWrappers) {
  std::string ninety_six(96, 'a');
  EXPECT_EQ(xstd::shared_string_truncate_96_ellipsis(SharedString(ninety_six)), ninety_six);
  // The dots come on top of the limit: 97 characters in give 96 plus three dots, 99 in all.
  EXPECT_EQ(xstd::shared_string_truncate_96_ellipsis(SharedString(ninety_six + "b")), ninety_six + "...");
  EXPECT_EQ(xstd::shared_string_truncate_5_ellipsis("sk-abcdef"), "sk-ab...");
  EXPECT_EQ(xstd::shared_string_truncate_5_ellipsis("abcde"), "abcde");
  EXPECT_EQ(xstd::option_truncate_96_ellipsis(std::nullopt), std::nullopt);
  EXPECT_EQ(xstd::option_truncate_96_ellipsis(SharedString("short")), "short");
}

TEST(Text, WordCharacters) {
  const char32_t words[] = { U'a', U'Z', U'0', U'9', U'#', U'$', U'%', U'\'', U',', U'-', U'.', U':', U'=', U'@', U'^', U'_',
                             U'~', 0x00C0, 0x00D7, 0x00F7, 0x00FF, 0x017F, 0x024F, 0x0301, 0x0416, 0x0985, 0x1E9E, 0x2018,
                             0x2019, 0x22EF };
  for (char32_t c : words) EXPECT_TRUE(xstd::is_word_char(c)) << static_cast<unsigned>(c);
  // Several of these sit one past a block's edge: 0x00BF before 0x00C0, 0x0250 after 0x024F,
  // 0x0370 after 0x036F.
  const char32_t others[] = { U'"', U'(', U')', U'[', U']', U'{', U'}', U'/', U' ', U'\n', U'\t', U'!', U'?', U';', U'&',
                              U'*', U'+', 0, 0x00BF, 0x0250, 0x0370, 0x0500, 0x2014, 0x201C, 0x4E2D, 0x1F600 };
  for (char32_t c : others) EXPECT_FALSE(xstd::is_word_char(c)) << static_cast<unsigned>(c);
}

}  // namespace
