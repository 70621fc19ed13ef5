#pragma once
// Owning handles of the tree-sitter objects the highlighter keeps.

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

using TsQuery = std::unique_ptr<TSQuery, TsQueryDelete>;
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
