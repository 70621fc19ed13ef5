#pragma once
// Highlighting a code text: highlight spans from the host grammar's query
// (with one level of injected languages), style records from the code
// theme, and their flattening into non-overlapping runs in text order.
//
//   auto tree = parse(config.grammar, text);
//   auto spans = collect_highlight_spans(manager, config, text, *tree);
//   auto runs = flatten_style_records(style_records(spans, manager.theme, text.size()), text.size());

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "syntax/syntax_manager.h"
#include "syntax/tree_sitter_handles.h"

namespace headless::components::code_block {

// A capture over a byte range of the text. Names point into the queries
// of the syntax manager's configurations.
struct HighlightSpan {
  std::optional<std::string_view> name;
  std::size_t start { 0 };
  std::size_t end { 0 };
  friend bool operator==(const HighlightSpan&, const HighlightSpan&) = default;
};

// The theme's style of a span, over its range clamped to the text.
struct StyleRecord {
  syntax::HighlightStyle style;
  std::size_t start { 0 };
  std::size_t end { 0 };
};

// A half-open byte range in one style; runs do not overlap.
struct FlattenedRun {
  syntax::HighlightStyle style;
  std::size_t start { 0 };
  std::size_t end { 0 };
  friend bool operator==(const FlattenedRun&, const FlattenedRun&) = default;
};

// The tree of `text`, or none when the parser gives none. Stops the
// program with "Error loading language" when the parser refuses the grammar.
syntax::TsTree parse_host(const TSLanguage* grammar, std::string_view text);

// The spans of the host query over the text, in creation order; an
// injection's captures stand in for its match.
std::vector<HighlightSpan> collect_highlight_spans(const syntax::SyntaxManager& manager,
                                                   const syntax::HighlightConfiguration& host, std::string_view text,
                                                   const TSTree& tree);

// One record per span in order, up to the first span without a name.
std::vector<StyleRecord> style_records(const std::vector<HighlightSpan>& spans, const syntax::SyntaxTheme& theme,
                                       std::size_t text_len);

// Later records override the fields they set; a piece extends the run
// before it only when the styles are equal and no record ends where the
// piece starts.
std::vector<FlattenedRun> flatten_style_records(const std::vector<StyleRecord>& records, std::size_t text_len);

}  // namespace headless::components::code_block
