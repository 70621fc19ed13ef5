#include "loom/text/line_breaks.h"

#include <memory>

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include "xstd/panic.h"

namespace loom::text {

namespace {

struct BreakIteratorClose {
  void operator()(UBreakIterator* breaks) const { ubrk_close(breaks); }
};
using BreakIterator = std::unique_ptr<UBreakIterator, BreakIteratorClose>;

struct TextClose {
  void operator()(UText* text) const { utext_close(text); }
};

// NOTE: opening an iterator loads and compiles its rules (tens of
// microseconds); a clone of a never-used prototype costs a fraction of one.
const UBreakIterator& prototype(UBreakIteratorType type) {
  auto open = [](UBreakIteratorType kind) {
    UErrorCode status = U_ZERO_ERROR;
    BreakIterator breaks(ubrk_open(kind, "", nullptr, 0, &status));
    if (U_FAILURE(status) || !breaks) xstd::panic("ICU break iterator could not be opened");
    return breaks;
  };
  static const BreakIterator line = open(UBRK_LINE);
  static const BreakIterator character = open(UBRK_CHARACTER);
  return type == UBRK_LINE ? *line : *character;
}

// Calls `boundary(ix, status)` for each boundary inside the text (not 0).
template <typename Boundary>
void each_boundary(UBreakIteratorType type, UText* text, Boundary boundary) {
  UErrorCode status = U_ZERO_ERROR;
  BreakIterator breaks(ubrk_clone(&prototype(type), &status));
  if (U_SUCCESS(status)) ubrk_setUText(breaks.get(), text, &status);
  if (U_FAILURE(status)) xstd::panic("ICU break iterator could not be opened");
  ubrk_first(breaks.get());
  for (std::int32_t ix = ubrk_next(breaks.get()); ix != UBRK_DONE; ix = ubrk_next(breaks.get()))
    boundary(static_cast<std::size_t>(ix), ubrk_getRuleStatus(breaks.get()));
}

using TextHandle = std::unique_ptr<UText, TextClose>;

// Native indices of a UTF-8 UText are byte offsets; malformed bytes read as
// U+FFFD.
TextHandle open_text(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  TextHandle utext(utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status));
  if (U_FAILURE(status)) xstd::panic("ICU text could not be opened");
  return utext;
}

}  // namespace

LineBreaks::LineBreaks(std::string_view text) : m_text(text), m_flags(text.size() + 1, 0) {
  if (text.empty()) return;
  TextHandle utext = open_text(text);
  each_boundary(UBRK_LINE, utext.get(), [&](std::size_t ix, std::int32_t rule) {
    bool hard = rule >= UBRK_LINE_HARD && rule < UBRK_LINE_HARD_LIMIT;
    m_flags[ix] |= hard ? kMust : kMay;
  });
  // The end of the text is no break inside it.
  m_flags[text.size()] = 0;
}

bool LineBreaks::starts_grapheme(std::size_t ix) {
  if (!m_graphemes_found) {
    m_graphemes_found = true;
    m_flags[0] |= kGrapheme;
    m_flags[m_text.size()] |= kGrapheme;
    if (!m_text.empty()) {
      TextHandle utext = open_text(m_text);
      each_boundary(UBRK_CHARACTER, utext.get(), [&](std::size_t at, std::int32_t) { m_flags[at] |= kGrapheme; });
    }
  }
  return flag(ix, kGrapheme);
}

bool is_mandatory_break_char(char32_t c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

}  // namespace loom::text
