#pragma once
// FuzzyMatcher: does a pattern occur in a text as a subsequence, and how
// well. The score rewards matches at the start of the text, after a
// separator and at camel-case humps, and runs of consecutive characters;
// it takes off for the gaps between matched characters. Smart case: a
// pattern holding an upper-case letter A to Z is matched with letter case
// significant, any other pattern without.
//
//   FuzzyMatcher matcher;   // one per search run; it keeps its scratch rows
//   for (const auto& name : names)
//     if (auto score = matcher.fuzzy_match(name, "qp")) results.push_back({name, *score});
//
// Texts and patterns are UTF-8; letter case is folded for ASCII only.
// Invalid bytes match only themselves.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace fuzzy_matcher {

struct ScoreSettings {
  std::int64_t score_match { 16 };
  std::int64_t gap_start { -3 };
  std::int64_t gap_extension { -1 };
  std::int64_t bonus_first_char_multiplier { 2 };
  // The text's first character.
  std::int64_t bonus_head { 8 };
  // A character after a separator (a blank, punctuation, a path slash).
  std::int64_t bonus_break { 7 };
  // An upper-case letter after a lower-case one, a digit after a letter.
  std::int64_t bonus_camel { 6 };
  std::int64_t bonus_consecutive { 4 };
  // A letter matched in another case (case-insensitive matching only).
  std::int64_t penalty_case_mismatch { -2 };
};

class FuzzyMatcher {
 public:
  explicit FuzzyMatcher(ScoreSettings settings = {}) : m_settings(settings) {}

  // None when the pattern is not a subsequence of the text; an empty
  // pattern matches every text with score 0.
  std::optional<std::int64_t> fuzzy_match(std::string_view text, std::string_view pattern);

 private:
  ScoreSettings m_settings;
  std::vector<char32_t> m_text;
  std::vector<char32_t> m_pattern;
  std::vector<std::int64_t> m_bonus;
  std::vector<std::int64_t> m_previous;
  std::vector<std::int64_t> m_current;
  std::vector<std::int64_t> m_previous_run;
  std::vector<std::int64_t> m_current_run;
};

}  // namespace fuzzy_matcher
