#pragma once
// The predicates and properties of a highlight query's patterns, read once
// per query and pattern: the text predicates tree-sitter leaves to its
// callers (`#eq?`, `#match?`, `#any-of?`, their `not-` and `any-` forms)
// and the `#set!` properties ("injection.language" and the like).
//
//   QueryPredicates predicates(query);
//   if (!predicates.satisfied(match, text)) continue;
//   for (const auto& p : predicates.properties(match.pattern_index)) ...

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

namespace headless::components::code_block {

struct QueryProperty {
  std::string key;
  std::optional<std::string> value;
};

class QueryPredicates {
 public:
  explicit QueryPredicates(const TSQuery* query);
  ~QueryPredicates();
  QueryPredicates(const QueryPredicates&) = delete;
  QueryPredicates& operator=(const QueryPredicates&) = delete;

  // Whether the match's captures pass every text predicate of its pattern;
  // `text` is what the tree was parsed from.
  bool satisfied(const TSQueryMatch& match, std::string_view text);
  const std::vector<QueryProperty>& properties(std::uint32_t pattern);

 private:
  struct Pattern;
  const Pattern& pattern(std::uint32_t index);

  const TSQuery* m_query;
  std::vector<std::unique_ptr<Pattern>> m_patterns;
};

}  // namespace headless::components::code_block
