#pragma once
// Where a paragraph may or must break between visual lines, by byte index:
// ICU's line breaking (UAX #14 on the root locale) and its grapheme
// clusters, so that URLs break after their slashes, CJK between ideographs
// but not before closing punctuation, a soft hyphen after itself, and no
// break falls inside an emoji sequence or between a letter and its marks.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace loom::text {

// Keeps a view of the text, which must outlive it.
class LineBreaks {
 public:
  explicit LineBreaks(std::string_view text);

  // A visual line may start at `ix`.
  bool may_break_before(std::size_t ix) const { return flag(ix, kMay); }
  // A visual line must start at `ix`: a mandatory break character ends the
  // text before it.
  bool must_break_before(std::size_t ix) const { return flag(ix, kMust); }
  // `ix` starts a grapheme cluster (always true at 0 and at the end). The
  // clusters are found on the first call: wrapping needs them only to cut
  // a word.
  bool starts_grapheme(std::size_t ix);

 private:
  static constexpr std::uint8_t kMay = 1;
  static constexpr std::uint8_t kMust = 2;
  static constexpr std::uint8_t kGrapheme = 4;
  bool flag(std::size_t ix, std::uint8_t bit) const { return ix < m_flags.size() && (m_flags[ix] & bit) != 0; }

  std::string_view m_text;
  std::vector<std::uint8_t> m_flags;
  bool m_graphemes_found { false };
};

// Characters after which a line must break (UAX #14 classes BK, CR, LF, NL).
bool is_mandatory_break_char(char32_t c);

}  // namespace loom::text
