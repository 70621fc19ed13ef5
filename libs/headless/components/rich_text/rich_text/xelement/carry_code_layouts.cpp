/*
 * Walks two conversions in step and hands span layouts from the older one's code blocks to the
 * newer one's, comparing the language first and then the bytes each range cuts from its own
 * source.
 */
#include "headless/components/rich_text/rich_text/xelement/carry_code_layouts.h"

#include <algorithm>
#include <optional>

namespace headless::components::rich_text::rich_text::xelement {

namespace {

const CodeBlockTag* code_block(const RichTextMarkup& item) {
  const auto* tag = std::get_if<Tag>(&item);
  return tag ? markup_if<CodeBlockTag>(tag->tag) : nullptr;
}

CodeBlockTag* code_block(RichTextMarkup& item) {
  auto* tag = std::get_if<Tag>(&item);
  return tag ? markup_if<CodeBlockTag>(tag->tag) : nullptr;
}

// None for a reversed range or one past the source's end; both checks together keep `start` in
// bounds for `substr`.
std::optional<std::string_view> code_text(const CodeBlockTag& tag, std::string_view source) {
  const RichTextRange& range = tag.text_rich_text_range;
  if (range.end.utf8_ix < range.start.utf8_ix || range.end.utf8_ix > source.size()) return std::nullopt;
  return source.substr(range.start.utf8_ix, range.end.utf8_ix - range.start.utf8_ix);
}

}  // namespace

void carry_code_layouts(const std::vector<RichTextMarkup>& previous, std::string_view previous_source,
                        std::vector<RichTextMarkup>& next, std::string_view next_source, std::size_t same) {
  // Clamped so that neither iterator starts past its end.
  same = std::min({same, previous.size(), next.size()});
  auto old = previous.begin() + static_cast<std::ptrdiff_t>(same);
  for (auto it = next.begin() + static_cast<std::ptrdiff_t>(same); it != next.end(); ++it) {
    CodeBlockTag* tag = code_block(*it);
    if (!tag) continue;
    while (old != previous.end() && !code_block(*old)) ++old;
    if (old == previous.end()) return;
    const CodeBlockTag& before = *code_block(*old);
    // Stepped before the checks, so a failed pair uses up both blocks: with A, B before and X, A,
    // B now, X meets A, A meets B, and nothing is carried.
    ++old;
    if (!before.span_layout || before.syntax_name.has_value() != tag->syntax_name.has_value()) continue;
    if (tag->syntax_name && tag->syntax_name->view() != before.syntax_name->view()) continue;
    const auto a = code_text(before, previous_source), b = code_text(*tag, next_source);
    // Bytes are compared, not positions, so a block that only moved still matches.
    if (!a || !b || *a != *b) continue;
    tag->span_layout = before.span_layout;
  }
}

}  // namespace headless::components::rich_text::rich_text::xelement
