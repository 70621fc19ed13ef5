/*
 * Turns a kind's record into a ready highlight configuration. The three query texts are joined and
 * compiled as one query, and the byte lengths of the parts then tell which patterns came from
 * which text. After that the captures and patterns are indexed for quick lookup, and a separate
 * query is compiled for each embeddable kind. A failure in the kind's own grammar or query fails
 * the whole build, while a failing embedded query only costs that embedding.
 */
#include "syntax/highlight_configuration.h"

#include <cstring>
#include <string_view>

#include "xlog/xlog.h"

namespace syntax {

namespace {

// The index of the first pattern that starts at or after `offset`.
std::uint32_t first_pattern_from(const TSQuery* query, std::size_t offset) {
  // Pattern indices follow the order of the source, so the first hit marks the start of a part.
  // With no hit the count is returned, which stands for an empty range at the end.
  std::uint32_t count = ts_query_pattern_count(query);
  for (std::uint32_t i = 0; i < count; ++i)
    if (ts_query_start_byte_for_pattern(query, i) >= offset) return i;
  return count;
}

// A pattern carries the property "local" through `#set! local`, `#is? local`
// or `#is-not? local`.
bool carries_local_property(const TSQuery* query, std::uint32_t pattern) {
  std::uint32_t count = 0;
  const TSQueryPredicateStep* steps = ts_query_predicates_for_pattern(query, pattern, &count);
  std::uint32_t start = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (steps[i].type != TSQueryPredicateStepTypeDone) continue;
    // A Done step closes each predicate, so i - start is its length without that step. `#set!
    // local` is two strings and a Done at i = 2, which just meets the minimum of operator and one
    // argument; the next predicate starts at 3. Only the first argument is looked at.
    if (i - start >= 2 && steps[start].type == TSQueryPredicateStepTypeString &&
        steps[start + 1].type == TSQueryPredicateStepTypeString) {
      std::string_view op = query_string(query, steps[start].value_id);
      if ((op == "set!" || op == "is?" || op == "is-not?") && query_string(query, steps[start + 1].value_id) == "local")
        return true;
    }
    start = i + 1;
  }
  return false;
}

}  // namespace

xstd::Result<HighlightConfiguration> build_highlight_configuration(SyntaxKind kind, const SyntaxRecords& records) {
  auto found = records.find(kind);
  // A kind this build carries no grammar for fails as a missing one does.
  if (found == records.end() || !found->second.grammar)
    return xstd::error(std::string("Syntax is not found in `SyntaxManager`, syntax_name=") +
                       std::string(variant_name(kind)) + " ");
  const SyntaxRecord& record = found->second;
  // Checks the grammar before any query is compiled, so that a refused grammar is reported with
  // its own error.
  TRY(parser_for(record.grammar));

  std::string source;
  source.reserve(record.injections.size() + record.locals.size() + record.highlights.size());
  // The order has to agree with the offsets used below. With 100 bytes of injections and 50 of
  // locals, locals patterns start at byte 100 or later and highlights patterns at 150 or later.
  source.append(record.injections).append(record.locals).append(record.highlights);
  auto query = compile_query(record.grammar, source);
  if (!query) return xstd::error("Tree sitter query cannot initialize");

  HighlightConfiguration config;
  config.kind = kind;
  config.grammar = record.grammar;
  config.query = std::move(*query);
  const TSQuery* q = config.query.get();
  config.locals_pattern_index = first_pattern_from(q, record.injections.size());
  config.highlights_pattern_index = first_pattern_from(q, record.injections.size() + record.locals.size());

  std::uint32_t captures = ts_query_capture_count(q);
  for (std::uint32_t i = 0; i < captures; ++i) {
    std::uint32_t length = 0;
    const char* name = ts_query_capture_name_for_id(q, i, &length);
    std::string_view view(name, length);
    // The name is copied and keeps its position, so capture_names[i] belongs to capture id i.
    // Special captures the query does not use leave their index empty.
    config.capture_names.emplace_back(view);
    if (view == "injection.content") config.injection_content_capture_index = i;
    else if (view == "injection.language") config.injection_language_capture_index = i;
    else if (view == "local.definition") config.local_def_capture_index = i;
    else if (view == "local.definition-value") config.local_def_value_capture_index = i;
    else if (view == "local.reference") config.local_ref_capture_index = i;
    else if (view == "local.scope") config.local_scope_capture_index = i;
  }
  std::uint32_t patterns = ts_query_pattern_count(q);
  config.local_patterns.reserve(patterns);
  for (std::uint32_t i = 0; i < patterns; ++i) config.local_patterns.push_back(carries_local_property(q, i));

  for (SyntaxKind embedded : embeddable_kinds(kind)) {
    auto other = records.find(embedded);
    // A kind carried without a grammar counts as missing.
    if (other == records.end() || !other->second.grammar) continue;
    // Only the highlights text is compiled here, so an embedded kind brings neither its locals nor
    // its own injections.
    auto injection = compile_query(other->second.grammar, other->second.highlights);
    if (!injection) {
      XLOG_ERROR("syntax::syntax", "failed to build injection query for {}: {}", variant_name(embedded),
                 injection.error().message());
      continue;
    }
    config.injection_queries.emplace(embedded, std::move(*injection));
  }
  return config;
}

}  // namespace syntax
