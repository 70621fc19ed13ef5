#pragma once
// Owning handles of the tree-sitter objects the highlighter keeps.

#include <cstdint>
#include <memory>
#include <string_view>

#include <tree_sitter/api.h>

#include "xstd/result.h"

namespace syntax {

struct TsQueryDelete {
  void operator()(TSQuery* query) const { ts_query_delete(query); }
};
struct TsParserDelete {
  void operator()(TSParser* parser) const { ts_parser_delete(parser); }
};
struct TsTreeDelete {
  void operator()(TSTree* tree) const { ts_tree_delete(tree); }
};
struct TsQueryCursorDelete {
  void operator()(TSQueryCursor* cursor) const { ts_query_cursor_delete(cursor); }
};

// The text of a query's string `id` (a predicate's operator or argument).
inline std::string_view query_string(const TSQuery* query, std::uint32_t id) {
  std::uint32_t length = 0;
  const char* text = ts_query_string_value_for_id(query, id, &length);
  return {text, length};
}

class QueryPredicates;

// A compiled query with the table of its patterns' text predicates, so the
// predicates (their regular expressions) are read once per query.
class TsQuery {
 public:
  TsQuery();
  // Takes `query`, which may be null.
  explicit TsQuery(TSQuery* query);
  TsQuery(TsQuery&&) noexcept;
  TsQuery& operator=(TsQuery&&) noexcept;
  ~TsQuery();

  TSQuery* get() const { return m_query.get(); }
  explicit operator bool() const { return m_query != nullptr; }
  // Only on a query that is set.
  const QueryPredicates& predicates() const { return *m_predicates; }

 private:
  std::unique_ptr<TSQuery, TsQueryDelete> m_query;
  // Refers to m_query: declared after it, so it goes first.
  std::unique_ptr<QueryPredicates> m_predicates;
};

using TsParser = std::unique_ptr<TSParser, TsParserDelete>;
using TsTree = std::unique_ptr<TSTree, TsTreeDelete>;
using TsQueryCursor = std::unique_ptr<TSQueryCursor, TsQueryCursorDelete>;

// A parser set to `grammar`; fails with "Parser cannot set language" when
// the grammar is missing or of an ABI the runtime refuses.
xstd::Result<TsParser> parser_for(const TSLanguage* grammar);
// The query compiled for `grammar`; the error names the kind of fault and
// its byte offset ("Syntax error at byte 12").
xstd::Result<TsQuery> compile_query(const TSLanguage* grammar, std::string_view source);

}  // namespace syntax
