#include "fuzzy-matcher/fuzzy_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fuzzy_matcher {
namespace {

std::optional<std::int64_t> match(std::string_view text, std::string_view pattern) {
  FuzzyMatcher matcher;
  return matcher.fuzzy_match(text, pattern);
}

TEST(FuzzyMatcher, APatternMatchesWhenItIsASubsequence) {
  struct Case {
    const char* text;
    const char* pattern;
    bool matches;
  };
  const std::vector<Case> cases = {
    { "Translate to French", "tf", true },
    { "Translate to French", "trfr", true },
    { "Translate to French", "ft", false },
    { "Translate to French", "french!", false },
    { "abc", "abcd", false },
    { "", "a", false },
    { "", "", true },
    { "anything", "", true },
    { "two words", " ", true },
    { "oneword", " ", false },
    { "café crème", "éc", true },
    { "café crème", "fe", true },
    { "café crème", "ee", false },
    { "naïve", "ï", true },
    { "naive", "ï", false },
  };
  for (const auto& c : cases) EXPECT_EQ(match(c.text, c.pattern).has_value(), c.matches) << c.text << " / " << c.pattern;
}

TEST(FuzzyMatcher, SmartCase) {
  EXPECT_TRUE(match("Write Email", "write"));
  EXPECT_TRUE(match("write email", "we"));
  EXPECT_TRUE(match("Write Email", "WE"));
  EXPECT_FALSE(match("write email", "WE"));
  // Every letter counts once one is upper case.
  EXPECT_FALSE(match("Write Email", "We" "M"));
  EXPECT_TRUE(match("Write EMail", "WeM"));
  EXPECT_FALSE(match("write Email", "wE" "x"));
}

TEST(FuzzyMatcher, AnEmptyPatternScoresZero) { EXPECT_EQ(match("anything", ""), 0); }

TEST(FuzzyMatcher, BetterMatchesScoreHigher) {
  // Consecutive over scattered.
  EXPECT_GT(*match("summary", "sum"), *match("s u m", "sum"));
  // Word starts over the middle of words.
  EXPECT_GT(*match("code review", "cr"), *match("ocarina", "cr"));
  // At the head over later.
  EXPECT_GT(*match("plan trip", "plan"), *match("my plan", "plan"));
  // Camel-case humps over plain letters.
  EXPECT_GT(*match("writeEmail", "we"), *match("wheel", "we"));
  // A shorter gap over a longer one.
  EXPECT_GT(*match("a-b", "ab"), *match("a---b", "ab"));
  // The same case over another case.
  EXPECT_GT(*match("abc", "abc"), *match("ABC", "abc"));
}

TEST(FuzzyMatcher, TheBestOfSeveralAlignmentsIsTaken) {
  // "ab" at the end is a run at a word start; the scattered one at the head is worse.
  FuzzyMatcher matcher;
  const auto scattered = matcher.fuzzy_match("axxxb", "ab");
  const auto both = matcher.fuzzy_match("axxxb ab", "ab");
  ASSERT_TRUE(scattered && both);
  EXPECT_GE(*both, *scattered);
  EXPECT_EQ(*matcher.fuzzy_match("ab", "ab"), 16 + 8 * 2 + 16 + 8);
}

// One character, a search's first keystroke: its best place, with the
// place's bonus doubled and the case penalty.
TEST(FuzzyMatcher, ASingleCharacterScoresItsBestPlace) {
  struct Case {
    const char* text;
    const char* pattern;
    std::int64_t score;
  };
  const std::vector<Case> cases = {
    { "write", "w", 16 + 8 * 2 },
    { "Write", "w", 16 - 2 + 8 * 2 },
    { "a b", "b", 16 + 7 * 2 },
    { "aB", "B", 16 + 6 * 2 },
    { "a1", "1", 16 + 6 * 2 },
    { "ab", "b", 16 },
    { "xb b", "b", 16 + 7 * 2 },
    { "café", "é", 16 },
    { "x\xff", "\xff", 16 },
    { " \xff", "\xff", 16 + 7 * 2 },
  };
  FuzzyMatcher matcher;
  for (const auto& c : cases) EXPECT_EQ(matcher.fuzzy_match(c.text, c.pattern), c.score) << c.text << " / " << c.pattern;
  EXPECT_FALSE(matcher.fuzzy_match("ab", "B")) << "an upper-case pattern keeps its case";
  EXPECT_FALSE(matcher.fuzzy_match("", "a"));
}

TEST(FuzzyMatcher, InvalidBytesMatchOnlyThemselves) {
  EXPECT_TRUE(match(std::string("a\xff" "b"), std::string("\xff")));
  EXPECT_FALSE(match(std::string("a\xfe" "b"), std::string("\xff")));
  EXPECT_TRUE(match(std::string("\xc3"), std::string("\xc3")));
}

}  // namespace
}  // namespace fuzzy_matcher
