#include "fuzzy-matcher/fuzzy_matcher.h"

#include <algorithm>
#include <limits>

#include "xstd/string_utf.h"

namespace fuzzy_matcher {
namespace {

constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min() / 4;

// One code point from UTF-8; a byte that starts no valid sequence stands
// for itself (offset into a private range so it never equals a character).
char32_t next_code_point(std::string_view s, std::size_t& i) {
  char32_t c = 0;
  const std::size_t length = xstd::string_utf::decode_char(s, i, c);
  if (xstd::string_utf::is_ill_formed(c, length)) c = 0x110000 + static_cast<unsigned char>(s[i]);
  i += length;
  return c;
}

void decode(std::string_view s, std::vector<char32_t>& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    // NOTE: names are mostly ASCII; a byte below 0x80 is its own character.
    const auto byte = static_cast<unsigned char>(s[i]);
    if (byte < 0x80) {
      out.push_back(byte);
      ++i;
    } else {
      out.push_back(next_code_point(s, i));
    }
  }
}

bool is_upper(char32_t c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char32_t c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
char32_t fold(char32_t c) { return is_upper(c) ? c + ('a' - 'A') : c; }
// Letters, digits and every non-ASCII character count as word characters.
bool is_word(char32_t c) { return is_upper(c) || is_lower(c) || is_digit(c) || c >= 0x80; }

}  // namespace

std::optional<std::int64_t> FuzzyMatcher::fuzzy_match(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return 0;
  decode(pattern, m_pattern);
  const bool case_sensitive = std::any_of(m_pattern.begin(), m_pattern.end(), is_upper);
  const auto equal = [&](char32_t t, char32_t p) { return case_sensitive ? t == p : fold(t) == fold(p); };

  // A quick pass first: most texts of a search do not hold the pattern.
  decode(text, m_text);
  const std::size_t n = m_text.size(), m = m_pattern.size();
  {
    std::size_t k = 0;
    for (std::size_t j = 0; j < n && k < m; ++j)
      if (equal(m_text[j], m_pattern[k])) ++k;
    if (k < m) return std::nullopt;
  }

  const ScoreSettings& s = m_settings;
  const auto bonus_at = [&](std::size_t j) -> std::int64_t {
    if (j == 0) return s.bonus_head;
    const char32_t c = m_text[j], before = m_text[j - 1];
    if (is_word(c) && !is_word(before)) return s.bonus_break;
    if ((is_upper(c) && is_lower(before)) || (is_digit(c) && !is_digit(before) && is_word(before))) return s.bonus_camel;
    return 0;
  };
  // One character: the rows below reduce to the best single match, which a
  // search's first keystroke asks of every text.
  if (m == 1) {
    std::int64_t best = kNone;
    for (std::size_t j = 0; j < n; ++j) {
      if (!equal(m_text[j], m_pattern[0])) continue;
      const std::int64_t score = s.score_match + (m_text[j] != m_pattern[0] ? s.penalty_case_mismatch : 0);
      best = std::max(best, score + bonus_at(j) * s.bonus_first_char_multiplier);
    }
    return best;
  }
  m_bonus.resize(n);
  for (std::size_t j = 0; j < n; ++j) m_bonus[j] = bonus_at(j);

  // best[j]: the best score of the pattern so far with its last character
  // at j; run[j]: the bonus of the run of consecutive matches ending at j.
  m_previous.assign(n, kNone);
  m_current.assign(n, kNone);
  m_previous_run.assign(n, 0);
  m_current_run.assign(n, 0);
  for (std::size_t i = 0; i < m; ++i) {
    std::int64_t gapped = kNone;  // best earlier match of the row above, less its gap to j
    for (std::size_t j = 0; j < n; ++j) {
      if (i > 0 && j >= 2) {
        // One more skipped character: either the gap goes on, or one starts
        // after a match two places back.
        const std::int64_t extended = gapped > kNone ? gapped + s.gap_extension : kNone;
        const std::int64_t started = m_previous[j - 2] > kNone ? m_previous[j - 2] + s.gap_start : kNone;
        gapped = std::max(extended, started);
      }
      m_current[j] = kNone;
      m_current_run[j] = 0;
      if (!equal(m_text[j], m_pattern[i])) continue;
      std::int64_t score = s.score_match;
      if (m_text[j] != m_pattern[i]) score += s.penalty_case_mismatch;
      if (i == 0) {
        m_current[j] = score + m_bonus[j] * s.bonus_first_char_multiplier;
        m_current_run[j] = m_bonus[j];
        continue;
      }
      std::int64_t best = kNone;
      std::int64_t run = m_bonus[j];
      if (j > 0 && m_previous[j - 1] > kNone) {
        // A run keeps the best bonus it began with, and at least the consecutive bonus.
        run = std::max({ m_previous_run[j - 1], s.bonus_consecutive, m_bonus[j] });
        best = m_previous[j - 1] + score + run;
      }
      if (gapped > kNone && gapped + score + m_bonus[j] > best) {
        best = gapped + score + m_bonus[j];
        run = m_bonus[j];
      }
      m_current[j] = best;
      m_current_run[j] = best > kNone ? run : 0;
    }
    std::swap(m_previous, m_current);
    std::swap(m_previous_run, m_current_run);
  }
  std::int64_t best = kNone;
  for (std::size_t j = 0; j < n; ++j) best = std::max(best, m_previous[j]);
  if (best <= kNone) return std::nullopt;
  return best;
}

}  // namespace fuzzy_matcher
