/*
 * Creates parsers and compiled queries as owning handles, turning tree-sitter's null or false
 * results into error texts. A compiled query and its predicate table live and move together in
 * TsQuery.
 */
#include "syntax/tree_sitter_handles.h"

#include <fmt/core.h>

#include "syntax/query_predicates.h"

namespace syntax {

TsQuery::TsQuery() = default;
TsQuery::TsQuery(TSQuery* query)
    : m_query(query), m_predicates(query ? std::make_unique<QueryPredicates>(query) : nullptr) {}
TsQuery::TsQuery(TsQuery&&) noexcept = default;
// The predicates are replaced first, while the old query they refer to is still alive; a defaulted
// move would assign m_query first and delete that query under them.
TsQuery& TsQuery::operator=(TsQuery&& other) noexcept {
  m_predicates = std::move(other.m_predicates);
  m_query = std::move(other.m_query);
  return *this;
}
// Defined here because deleting m_predicates needs the complete QueryPredicates, which the header
// only declares.
TsQuery::~TsQuery() = default;

namespace {
std::string_view query_error_name(TSQueryError error) {
  switch (error) {
    case TSQueryErrorSyntax: return "Syntax error";
    case TSQueryErrorNodeType: return "Invalid node type";
    case TSQueryErrorField: return "Invalid field name";
    case TSQueryErrorCapture: return "Invalid capture name";
    case TSQueryErrorStructure: return "Impossible pattern";
    case TSQueryErrorLanguage: return "Incompatible language";
    case TSQueryErrorNone: break;
  }
  return "Query error";
}
}  // namespace

xstd::Result<TsParser> parser_for(const TSLanguage* grammar) {
  TsParser parser(ts_parser_new());
  // The handle already owns the new parser, so this early return frees it.
  if (!grammar || !ts_parser_set_language(parser.get(), grammar)) return xstd::error("Parser cannot set language");
  return parser;
}

xstd::Result<TsQuery> compile_query(const TSLanguage* grammar, std::string_view source) {
  if (!grammar) return xstd::error("Incompatible language");
  std::uint32_t offset = 0;
  TSQueryError error = TSQueryErrorNone;
  TsQuery query(ts_query_new(grammar, source.data(), static_cast<std::uint32_t>(source.size()), &offset, &error));
  if (!query) return xstd::error(fmt::format("{} at byte {}", query_error_name(error), offset));
  return query;
}

}  // namespace syntax
