// Break opportunities of a paragraph, by byte.

#include "loom/text/line_breaks.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace loom::text {
namespace {

struct Positions {
  std::vector<std::size_t> may;
  std::vector<std::size_t> must;
};

// Asks about each byte offset, including those inside a multi-byte character and one past the end,
// so the expected lists also prove that no other offset is reported.
Positions positions(std::string_view text) {
  LineBreaks breaks(text);
  Positions out;
  for (std::size_t ix = 0; ix <= text.size() + 1; ++ix) {
    if (breaks.may_break_before(ix)) out.may.push_back(ix);
    if (breaks.must_break_before(ix)) out.must.push_back(ix);
  }
  return out;
}

TEST(LineBreaks, OpportunitiesFollowTheLineBreakingRules) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::size_t> may;
    std::vector<std::size_t> must;
  };
  // Offsets are in bytes and name the start of the next line: in "ab cd  ef" both spaces stay
  // behind and the break falls before e, at 7. Mandatory breaks are absent from the may list. CR
  // LF counts once, so with CR at 11 and LF at 12 the break is at 13.
  std::vector<Case> cases {
      {"after spaces", "ab cd  ef", {3, 7}, {}},
      {"a URL after its slashes and hyphens, not at its dots or colon",
       "https://example.com/a-b", {8, 20, 22}, {}},
      {"no break before closing punctuation or after opening",
       "foo(bar) baz! qux", {9, 14}, {}},
      // 日本語。「引用」: three bytes each; 。 and 」 stay with what precedes,
      // 「 with what follows.
      {"CJK between ideographs, kinsoku kept", "日本語。「引用」", {3, 6, 12, 18}, {}},
      {"after a soft hyphen", "hy\u00ADphen", {4}, {}},
      {"emoji sequences stay whole", "a\U0001F469\u200D\U0001F467b\U0001F1E9\U0001F1EA",
       {1, 12, 13}, {}},
      {"mandatory breaks after LS, PS, CR, CR LF, VT, FF and NEL",
       "a\u2028b\u2029c\rd\r\ne\vf\fg\u0085h", {}, {4, 8, 10, 13, 15, 17, 20}},
      {"none inside one word or at the text's end", "word", {}, {}},
      {"empty", "", {}, {}},
  };
  for (const auto& c : cases) {
    Positions got = positions(c.text);
    EXPECT_EQ(got.may, c.may) << c.name;
    EXPECT_EQ(got.must, c.must) << c.name;
  }
}

TEST(LineBreaks, GraphemesKeepMarksAndEmojiSequencesWhole) {
  // e + combining acute, a family, a flag, a thumb with a skin tone.
  std::string text = "e\u0301\U0001F469\u200D\U0001F467\U0001F1E9\U0001F1EA\U0001F44D\U0001F3FD";
  LineBreaks breaks(text);
  std::vector<std::size_t> starts;
  for (std::size_t ix = 0; ix <= text.size(); ++ix)
    if (breaks.starts_grapheme(ix)) starts.push_back(ix);
  // The clusters take 3, 11, 8 and 8 bytes; the last entry, 30, is the text's length, because the
  // end counts as a boundary.
  EXPECT_EQ(starts, (std::vector<std::size_t> {0, 3, 14, 22, 30}));
}

TEST(LineBreaks, MalformedBytesReadAsReplacementCharacters) {
  std::string text = "ab \xff\xfe cd \xe6\x97";  // a cut three-byte sequence at the end
  LineBreaks breaks(text);
  EXPECT_TRUE(breaks.may_break_before(3));
  // The two bad bytes sit at 3 and 4 and the space at 5, so the next word begins at 6 and byte
  // offsets are not shifted by the replacement.
  EXPECT_TRUE(breaks.may_break_before(6));
  EXPECT_TRUE(breaks.starts_grapheme(text.size()));
  EXPECT_FALSE(breaks.may_break_before(text.size()));
}

TEST(LineBreaks, MandatoryBreakCharacters) {
  for (char32_t c : {U'\n', U'\v', U'\f', U'\r', U'\u0085', U'\u2028', U'\u2029'})
    EXPECT_TRUE(is_mandatory_break_char(c)) << static_cast<std::uint32_t>(c);
  // A space, a soft hyphen or a zero-width space permits a break but does not force one.
  for (char32_t c : {U' ', U'\t', U'a', U'\u00AD', U'\u200B'})
    EXPECT_FALSE(is_mandatory_break_char(c)) << static_cast<std::uint32_t>(c);
}

}  // namespace
}  // namespace loom::text
