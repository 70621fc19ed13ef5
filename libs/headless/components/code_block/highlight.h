#pragma once
// Highlighting a code text held in a rope: highlight spans from the host
// grammar's query (with one level of injected languages), style records
// from the code theme, and their flattening into non-overlapping runs in
// text order. Parsing and the text predicates read the rope in place.
//
//   syntax::RopeSlice code {&rope, 0, rope.size()};
//   auto tree = parse_host(config.grammar, code, nullptr);
//   auto spans = collect_highlight_spans(manager, config, code, *tree, {0, code.size()});
//   auto runs = flatten_style_records(style_records(spans, manager.theme, code.size()), code.size());

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "syntax/highlight_style.h"
#include "syntax/syntax_manager.h"
#include "syntax/syntax_parser.h"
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

// A half-open byte range of the code.
struct ByteRange {
  std::size_t start { 0 };
  std::size_t end { 0 };
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// A parser set to the host grammar; stops the program with "Error loading
// language" when the parser refuses it.
syntax::TsParser host_parser(const TSLanguage* grammar);

// The tree of `code`, or none when the parser gives none; `old_tree`, when
// given, is the tree of the code before its edits (ts_tree_edit), whose
// unchanged parts the parse reuses. Stops the program with "Error loading
// language" when the parser refuses the grammar.
syntax::TsTree parse_host(const TSLanguage* grammar, const syntax::RopeSlice& code, const TSTree* old_tree);

// The spans of the host query's matches within `range` of the code, in
// creation order; an injection's captures stand in for its match.
std::vector<HighlightSpan> collect_highlight_spans(const syntax::SyntaxManager& manager,
                                                   const syntax::HighlightConfiguration& host,
                                                   const syntax::RopeSlice& code, const TSTree& tree, ByteRange range);

// One record per span in order, up to the first span without a name.
std::vector<StyleRecord> style_records(const std::vector<HighlightSpan>& spans, const syntax::SyntaxTheme& theme,
                                       std::size_t text_len);

// Later records override the fields they set; a piece extends the run
// before it only when the styles are equal and no record ends where the
// piece starts.
std::vector<FlattenedRun> flatten_style_records(const std::vector<StyleRecord>& records, std::size_t text_len);

}  // namespace headless::components::code_block
