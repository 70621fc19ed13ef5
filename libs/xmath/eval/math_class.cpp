/*
 * Answers questions about single characters in a formula from constant tables and fixed code point
 * ranges, and keeps no state. The spacing class comes from a binary search over sorted ranges,
 * while the accent lookup passes combining marks through before it scans a short list of pairs.
 * Text input is first reduced by single_char to one code point or 0, and is_delimiter builds on
 * that. Class and delimiter status are independent: '<' is a Relation and still a delimiter, while
 * '!' is Closing and is not one.
 */
#include "xmath/eval/math_class.h"

#include <algorithm>
#include <array>
#include <utility>

#include "xstd/string_utf.h"

namespace xmath::eval {

namespace {

// Both ends are inclusive, so a single character has first equal to last, and the row from '*' to
// '+' covers exactly 0x2A and 0x2B.
struct Range {
  char32_t first;
  char32_t last;
  MathClass cls;
};

using C = MathClass;

// Sorted, not overlapping; anything outside is ordinary.
constexpr std::array kRanges {
    Range {U'!', U'!', C::Closing},
    Range {U'(', U'(', C::Opening},
    Range {U')', U')', C::Closing},
    Range {U'*', U'+', C::Binary},
    Range {U',', U',', C::Punctuation},
    Range {U'-', U'-', C::Binary},
    Range {U':', U':', C::Relation},
    Range {U';', U';', C::Punctuation},
    Range {U'<', U'>', C::Relation},
    Range {U'?', U'?', C::Closing},
    Range {U'[', U'[', C::Opening},
    Range {U']', U']', C::Closing},
    Range {U'{', U'{', C::Opening},
    Range {U'}', U'}', C::Closing},
    Range {U'±', U'±', C::Binary},
    Range {U'·', U'·', C::Binary},
    Range {U'×', U'×', C::Binary},
    Range {U'÷', U'÷', C::Binary},
    Range {U'†', U'‡', C::Binary},
    Range {U'•', U'•', C::Binary},
    Range {U'⁅', U'⁅', C::Opening},
    Range {U'⁆', U'⁆', C::Closing},
    Range {U'←', U'⇿', C::Relation},
    Range {U'∈', U'∍', C::Relation},
    Range {U'∏', U'∑', C::Operator},
    Range {U'−', U'∓', C::Binary},
    Range {U'∔', U'∔', C::Binary},
    Range {U'∖', U'∙', C::Binary},
    Range {U'∝', U'∝', C::Relation},
    Range {U'∣', U'∦', C::Relation},
    Range {U'∧', U'∪', C::Binary},
    Range {U'∫', U'∳', C::Operator},
    Range {U'∴', U'∷', C::Relation},
    Range {U'∸', U'∸', C::Binary},
    Range {U'∹', U'∽', C::Relation},
    Range {U'∾', U'∾', C::Binary},
    Range {U'≀', U'≀', C::Binary},
    Range {U'≁', U'⊋', C::Relation},
    Range {U'⊌', U'⊎', C::Binary},
    Range {U'⊏', U'⊒', C::Relation},
    Range {U'⊓', U'⊡', C::Binary},
    Range {U'⊢', U'⊣', C::Relation},
    Range {U'⊥', U'⊸', C::Relation},
    Range {U'⊹', U'⊽', C::Binary},
    Range {U'⋀', U'⋃', C::Operator},
    Range {U'⋄', U'⋇', C::Binary},
    Range {U'⋈', U'⋈', C::Relation},
    Range {U'⋉', U'⋌', C::Binary},
    Range {U'⋍', U'⋍', C::Relation},
    Range {U'⋎', U'⋏', C::Binary},
    Range {U'⋐', U'⋑', C::Relation},
    Range {U'⋒', U'⋓', C::Binary},
    Range {U'⋔', U'⋭', C::Relation},
    Range {U'⋲', U'⋿', C::Relation},
    Range {U'⌈', U'⌈', C::Opening},
    Range {U'⌉', U'⌉', C::Closing},
    Range {U'⌊', U'⌊', C::Opening},
    Range {U'⌋', U'⌋', C::Closing},
    Range {U'⌜', U'⌜', C::Opening},
    Range {U'⌝', U'⌝', C::Closing},
    Range {U'⌞', U'⌞', C::Opening},
    Range {U'⌟', U'⌟', C::Closing},
    Range {U'⌢', U'⌣', C::Relation},
    Range {U'\u2329', U'\u2329', C::Opening},
    Range {U'\u232a', U'\u232a', C::Closing},
    Range {U'△', U'△', C::Binary},
    Range {U'▷', U'▷', C::Binary},
    Range {U'▽', U'▽', C::Binary},
    Range {U'◁', U'◁', C::Binary},
    Range {U'◇', U'◇', C::Binary},
    Range {U'○', U'○', C::Binary},
    Range {U'◯', U'◯', C::Binary},
    Range {U'⟂', U'⟂', C::Relation},
    Range {U'⟅', U'⟅', C::Opening},
    Range {U'⟆', U'⟆', C::Closing},
    Range {U'⟦', U'⟦', C::Opening},
    Range {U'⟧', U'⟧', C::Closing},
    Range {U'⟨', U'⟨', C::Opening},
    Range {U'⟩', U'⟩', C::Closing},
    Range {U'⟪', U'⟪', C::Opening},
    Range {U'⟫', U'⟫', C::Closing},
    Range {U'⟬', U'⟬', C::Opening},
    Range {U'⟭', U'⟭', C::Closing},
    Range {U'⟮', U'⟮', C::Opening},
    Range {U'⟯', U'⟯', C::Closing},
    Range {U'⟰', U'⟿', C::Relation},
    Range {U'⤀', U'⥿', C::Relation},
    Range {U'⦃', U'⦃', C::Opening},
    Range {U'⦄', U'⦄', C::Closing},
    Range {U'⦅', U'⦅', C::Opening},
    Range {U'⦆', U'⦆', C::Closing},
    Range {U'⦇', U'⦇', C::Opening},
    Range {U'⦈', U'⦈', C::Closing},
    Range {U'⦉', U'⦉', C::Opening},
    Range {U'⦊', U'⦊', C::Closing},
    Range {U'⦋', U'⦋', C::Opening},
    Range {U'⦌', U'⦌', C::Closing},
    Range {U'⦍', U'⦍', C::Opening},
    Range {U'⦎', U'⦎', C::Closing},
    Range {U'⦏', U'⦏', C::Opening},
    Range {U'⦐', U'⦐', C::Closing},
    Range {U'⦑', U'⦑', C::Opening},
    Range {U'⦒', U'⦒', C::Closing},
    Range {U'⦓', U'⦓', C::Opening},
    Range {U'⦔', U'⦔', C::Closing},
    Range {U'⦗', U'⦗', C::Opening},
    Range {U'⦘', U'⦘', C::Closing},
    Range {U'⨀', U'⨊', C::Operator},
    Range {U'⨋', U'⨜', C::Operator},
    Range {U'⨝', U'⨝', C::Relation},
    Range {U'⨿', U'⨿', C::Binary},
    Range {U'⩽', U'⪿', C::Relation},
    Range {U'⫀', U'⫛', C::Relation},
};

// Searched as a set, so the order has no meaning. A new bracket pair has to be added here as well
// as in kRanges, since neither table is derived from the other.
constexpr std::u32string_view kDelimiters =
    U"()[]{}|/\\<>‖⟨⟩⌈⌉⌊⌋⟦⟧⟪⟫⟬⟭⟮⟯⦃⦄⦅⦆\u2329\u232a↑↓↕⇑⇓⇕⎰⎱⌜⌝⌞⌟\u200b";

}  // namespace

// Finds the first range that starts after c and steps back one, which gives the only range that
// could hold c. For '+' (0x2B) the search stops at ',' and steps back to the row from '*' to '+',
// so the result is Binary. This works only while kRanges stays sorted by first and free of
// overlaps.
MathClass default_class(char32_t c) {
  auto it = std::upper_bound(kRanges.begin(), kRanges.end(), c,
                             [](char32_t value, const Range& r) { return value < r.first; });
  // Below the first range, as for a space (0x20, before '!'), there is nothing to step back to.
  if (it == kRanges.begin()) return MathClass::Ordinary;
  --it;
  // The candidate may end before c: 'a' (0x61) lands on the row for ']' (0x5D) and falls in the
  // gap after it, so it is Ordinary.
  return c <= it->last ? it->cls : MathClass::Ordinary;
}

// Decodes one character and accepts it only if it used up the whole text: "ab" decodes 'a' from
// one byte of two and gives 0.
char32_t single_char(std::string_view text) {
  if (text.empty()) return 0;
  char32_t c = 0;
  std::size_t n = xstd::string_utf::decode_char(text, 0, c);
  return n == text.size() ? c : 0;
}

bool is_delimiter(std::string_view text) {
  // Two characters long, so single_char would turn it into 0; it has to be matched as a string
  // first.
  if (text == "||") return true;
  char32_t c = single_char(text);
  return c != 0 && kDelimiters.find(c) != std::u32string_view::npos;
}

// Both spans are also whole Operator rows in kRanges, so an integral is classed as an operator
// too.
bool is_integral(char32_t c) { return (c >= U'∫' && c <= U'∳') || (c >= U'⨋' && c <= U'⨜'); }

char32_t combining_accent(char32_t mark) {
  // Marks already in the two combining blocks come back unchanged, before the table is consulted.
  if ((mark >= 0x300 && mark <= 0x36f) || (mark >= 0x20d0 && mark <= 0x20ff)) return mark;
  // Several spellings may share one mark: '^' and 'ˆ' both give 0x302.
  static constexpr std::pair<char32_t, char32_t> kMarks[] {
      {U'`', 0x300}, {U'´', 0x301}, {U'^', 0x302}, {U'ˆ', 0x302}, {U'~', 0x303}, {U'˜', 0x303},
      {U'¯', 0x304}, {U'‾', 0x305}, {U'˘', 0x306}, {U'.', 0x307}, {U'˙', 0x307}, {U'¨', 0x308},
      {U'˚', 0x30a}, {U'∘', 0x30a}, {U'ˇ', 0x30c}, {U'←', 0x20d6}, {U'→', 0x20d7}, {U'⃛', 0x20db},
      {U'↔', 0x20e1},
  };
  for (auto [from, to] : kMarks)
    if (from == mark) return to;
  return 0;
}

}  // namespace xmath::eval
