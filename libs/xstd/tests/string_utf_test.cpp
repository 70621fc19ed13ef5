#include "xstd/string_utf.h"

#include <gtest/gtest.h>

#include <string>

#include "xstd/shared_string.h"

namespace {

namespace su = xstd::string_utf;

const std::string kAccent = "ae\xCC\x81" "b";                      // a, e + U+0301, b
const std::string kFlag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";    // regional indicators D, E
const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9";  // man ZWJ woman
const std::string kEmoji = "\xF0\x9F\x98\x80" "x";                 // U+1F600, x

TEST(StringUtf, GraphemeStepsFollowClusters) {
  struct Case {
    std::string text;
    std::size_t offset, next, prev;
  };
  const Case cases[] = {
    { kAccent, 1, 4, 0 },  // from inside the first cluster back to 0
    { kAccent, 0, 1, 0 },
    { kAccent, 2, 4, 1 },  // inside "e" + accent
    { kAccent, 4, 5, 1 },
    { kAccent, 5, 5, 4 },  // at the end: next is the length
    { kAccent, 99, 5, 4 },  // beyond the end: prev is the last cluster's start
    { kFlag + kFlag, 0, 8, 0 },
    { kFlag + kFlag, 8, 16, 0 },
    { kFlag + kFlag, 16, 16, 8 },
    { kFamily + "!", 0, 11, 0 },  // a ZWJ sequence is one cluster
    { "\r\n", 0, 2, 0 },
    { "", 0, 0, 0 },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "text bytes=" << c.text.size() << " offset=" << c.offset);
    EXPECT_EQ(su::next_grapheme_boundary(c.text, c.offset), c.next);
    EXPECT_EQ(su::prev_grapheme_boundary(c.text, c.offset), c.prev);
  }
  EXPECT_EQ(su::prev_grapheme_boundary(kAccent, 4), 1u);
}

TEST(StringUtf, Utf8AndUtf16OffsetsCountWholeCharacters) {
  struct Case {
    std::string text;
    std::size_t utf8, utf16;
  };
  // utf8 -> utf16
  const Case to16[] = {
    { kEmoji, 0, 0 }, { kEmoji, 2, 2 }, { kEmoji, 4, 2 }, { kEmoji, 5, 3 }, { kEmoji, 50, 3 },
    { "h\xC3\xA9llo", 2, 2 }, { "h\xC3\xA9llo", 3, 2 }, { "", 7, 0 },
  };
  for (const auto& c : to16) EXPECT_EQ(su::utf8_to_utf16_offset(c.text, c.utf8), c.utf16) << c.utf8;
  // utf16 -> utf8
  const Case to8[] = {
    { kEmoji, 0, 0 }, { kEmoji, 4, 1 }, { kEmoji, 4, 2 }, { kEmoji, 5, 3 }, { kEmoji, 5, 40 },
    { "h\xC3\xA9llo", 3, 2 },
  };
  for (const auto& c : to8) EXPECT_EQ(su::utf16_to_utf8_offset(c.text, c.utf16), c.utf8) << c.utf16;
  EXPECT_EQ(su::utf8_to_utf16_range(kEmoji, { 2, 5 }), (su::OffsetRange { 2, 3 }));
  EXPECT_EQ(su::utf16_to_utf8_range(kEmoji, { 1, 3 }), (su::OffsetRange { 4, 5 }));
}

TEST(StringUtf, SliceMovesOntoCharacterBoundaries) {
  const std::string twenty(20, 'x');
  EXPECT_EQ(su::slice_char_boundaries(twenty, 10, 3), "");
  EXPECT_EQ(su::slice_char_boundaries(twenty, 25, 30), "");
  EXPECT_EQ(su::slice_char_boundaries(twenty, 18, 30), "xx");
  const std::string text = "a\xC3\xA9" "b\xE2\x82\xAC";  // a é b €
  EXPECT_EQ(su::slice_char_boundaries(text, 2, 5), "\xC3\xA9" "b");  // start moves back onto é, end onto €
  EXPECT_EQ(su::slice_char_boundaries(text, 0, 2), "a");
  EXPECT_EQ(su::slice_char_boundaries(text, 2, 2), "");
  EXPECT_EQ(su::slice_char_boundaries(text, 0, 100), text);
  // A stray continuation byte is a character of its own.
  EXPECT_EQ(su::slice_char_boundaries("a\x80" "b", 1, 3), "\x80" "b");
}

TEST(StringUtf, TruncateCountsCharactersNotBytes) {
  EXPECT_EQ(su::truncate_chars_ellipsis("abcdef", 5), "abcde...");
  EXPECT_EQ(su::truncate_chars_ellipsis("abcde", 5), "abcde");
  EXPECT_EQ(su::truncate_chars_ellipsis("", 0), "");
  EXPECT_EQ(su::truncate_chars_ellipsis("ab", 0), "...");
  EXPECT_EQ(su::truncate_chars_ellipsis("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9...");
  EXPECT_EQ(su::truncate_chars_ellipsis(kEmoji + kEmoji, 3), kEmoji + "\xF0\x9F\x98\x80...");
}

TEST(StringUtf, ValidatesStrictUtf8) {
  const char* valid[] = { "", "plain", "h\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xEF\xBB\xBF" "bom" };
  for (const char* text : valid) EXPECT_TRUE(su::is_valid_utf8(text)) << text;
  const std::string invalid[] = {
    "\x80",                 // lone continuation
    "\xC3",                 // ends inside a character
    "ab\xE2\x82",           // ends inside a character
    "\xC0\xAF",             // overlong
    "\xE0\x80\xAF",         // overlong
    "\xED\xA0\x80",         // surrogate
    "\xF4\x90\x80\x80",     // above U+10FFFF
    "\xFF",
    std::string("a\0\xFE", 3),
  };
  for (const auto& text : invalid) EXPECT_FALSE(su::is_valid_utf8(text));
  // The same past long runs of ASCII, which are checked eight bytes at a time.
  const std::string ascii(21, 'a');
  for (const auto& text : invalid) {
    EXPECT_FALSE(su::is_valid_utf8(ascii + text)) << text;
    EXPECT_FALSE(su::is_valid_utf8(ascii + text + ascii)) << text;
  }
  for (const char* text : valid) EXPECT_TRUE(su::is_valid_utf8(ascii + text + ascii)) << text;
  EXPECT_TRUE(su::is_valid_utf8(std::string("a\0b", 3)));
  EXPECT_EQ(su::to_valid_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}

}  // namespace

namespace {

TEST(StringUtf, TrimWhiteSpaceTakesUnicodeBlanksAtBothEnds) {
  EXPECT_EQ(xstd::string_utf::trim_white_space(" \t\u3000a b\u00a0\n"), "a b");
  EXPECT_EQ(xstd::string_utf::trim_white_space("\u200b"), "\u200b");  // zero-width space is not white space
  EXPECT_EQ(xstd::string_utf::trim_white_space("   "), "");
  EXPECT_EQ(xstd::string_utf::trim_white_space("\xff "), "\xff");
}

TEST(StringUtf, DecodesBackwardsEncodesAndFindsACutCharacter) {
  using namespace xstd::string_utf;
  struct Before {
    std::string_view text;
    std::size_t offset;
    char32_t c;
    std::size_t length;
  };
  const Before before[] = {
    { "a\u00e9", 3, 0xE9, 2 },                 // a whole two-byte character
    { "a\U0001F600", 5, 0x1F600, 4 },         // four bytes
    { "a\u00e9", 2, 0xFFFD, 1 },               // inside a character: that byte alone
    { "\x80\x80\x80\x80\x80", 5, 0xFFFD, 1 }, // continuation bytes without a lead
    { "ab", 1, 'a', 1 },
  };
  for (const auto& b : before) {
    char32_t c = 0;
    EXPECT_EQ(decode_char_before(b.text, b.offset, c), b.length) << b.offset;
    EXPECT_EQ(c, b.c);
  }
  for (char32_t c : { U'a', U'\u00e9', U'\u20ac', U'\U0001F600', U'\U0010FFFF' }) {
    std::string out;
    append_char(out, c);
    char32_t back = 0;
    ASSERT_EQ(decode_char(out, 0, back), out.size());
    EXPECT_EQ(back, c);
    EXPECT_FALSE(is_ill_formed(back, out.size()));
  }
  char32_t bad = 0;
  // Decoded first: the order of a call's arguments is the compiler's choice.
  const std::size_t bad_length = decode_char("\xff", 0, bad);
  EXPECT_TRUE(is_ill_formed(bad, bad_length));
  EXPECT_EQ(without_cut_char("caf\xc3"), 3u);                // the lead of a two-byte character
  EXPECT_EQ(without_cut_char("a\xf0\x9f\x98"), 1u);        // three bytes of four
  EXPECT_EQ(without_cut_char("a\xf0\x9f\x98\x80"), 5u);    // whole
  EXPECT_EQ(without_cut_char("caf\xc3\xa9"), 5u);
  EXPECT_EQ(without_cut_char(""), 0u);
}

TEST(StringUtf, TrimAsciiWhiteSpaceTakesTheSixBlanksOnly) {
  using xstd::string_utf::trim_ascii_white_space;
  EXPECT_EQ(trim_ascii_white_space(" \t\r\n\v\fa b\f\v\n\r\t "), "a b");
  EXPECT_EQ(trim_ascii_white_space("\u00a0a\u00a0"), "\u00a0a\u00a0");  // no-break spaces stay
  EXPECT_EQ(trim_ascii_white_space(" \t "), "");
  EXPECT_EQ(trim_ascii_white_space(""), "");
}

// Names from outside lose what shows as boxes or turns the text around;
// letters, marks, emoji and the joiners inside them stay.
TEST(StringUtf, CleanNameDropsControlsAndDirectionOverrides) {
  using xstd::string_utf::clean_name;
  const std::pair<std::string, std::string> cases[] = {
      {std::string("Trip\0 plans\x1b[31m\a", 17), "Trip plans[31m"},
      {"\u202eevil.exe\u202c", "evil.exe"},
      {"a\u202ab\u202bc\u202dd\u2066e\u2067f\u2068g\u2069h", "abcdefgh"},
      {"  \t\nWeekend\r\nTrip Plans\n ", "WeekendTrip Plans"},
      {"del\x7f and c1\u0085\u009f", "del and c1"},
      {"\u00a0 caf\u00e9 \U0001F469\u200D\U0001F4BB \u05e9\u05dc\u05d5\u05dd \u3000", "caf\u00e9 \U0001F469\u200D\U0001F4BB \u05e9\u05dc\u05d5\u05dd"},
      {"bad \xff byte", "bad \uFFFD byte"},
      {"\x01\x02 \u2067", ""},
      {"", ""},
  };
  for (const auto& [raw, clean] : cases) EXPECT_EQ(clean_name(raw), clean) << xstd::debug_quote(raw);
  EXPECT_EQ(clean_name(clean_name("\u202e x \x1b")), clean_name("\u202e x \x1b"));
}

}  // namespace
