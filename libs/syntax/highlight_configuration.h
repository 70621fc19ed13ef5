#pragma once
// A kind's highlight configuration: its grammar and one query compiled from
// the injections, locals and highlights texts in that order, with where
// each part's patterns begin, the indices of the captures the highlighter
// treats specially, and the injection query of every kind it can embed.
//
//   auto config = TRY(syntax::build_highlight_configuration(kind, records));
//   ts_query_cursor_exec(cursor, config.query.get(), root);

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "syntax/syntax_record.h"
#include "syntax/tree_sitter_handles.h"
#include "xstd/result.h"

namespace syntax {

struct HighlightConfiguration {
  SyntaxKind kind { SyntaxKind::None };
  const TSLanguage* grammar { nullptr };
  TsQuery query;
  std::uint32_t locals_pattern_index { 0 };
  std::uint32_t highlights_pattern_index { 0 };
  // The query's capture names by capture index.
  std::vector<std::string> capture_names;
  std::optional<std::uint32_t> injection_content_capture_index;
  std::optional<std::uint32_t> injection_language_capture_index;
  std::optional<std::uint32_t> local_def_capture_index;
  std::optional<std::uint32_t> local_def_value_capture_index;
  std::optional<std::uint32_t> local_ref_capture_index;
  std::optional<std::uint32_t> local_scope_capture_index;
  // Per pattern: whether it carries the property "local".
  std::vector<bool> local_patterns;
  // The embeddable kind's highlights text compiled with that kind's grammar.
  std::map<SyntaxKind, TsQuery> injection_queries;
};

using SyntaxRecords = std::map<SyntaxKind, SyntaxRecord>;

// Builds the configuration of `kind` from the records. Errors: the kind is
// missing ("Syntax is not found in `SyntaxManager`, syntax_name=Json "),
// its grammar refused ("Parser cannot set language"), its query not
// compiling ("Tree sitter query cannot initialize"). An embeddable kind
// whose query does not compile is logged and left out.
xstd::Result<HighlightConfiguration> build_highlight_configuration(SyntaxKind kind, const SyntaxRecords& records);

}  // namespace syntax
