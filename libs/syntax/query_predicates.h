#pragma once
// The predicates and properties of a highlight query's patterns: the text
// predicates tree-sitter leaves to its callers (`#eq?`, `#match?`,
// `#any-of?`, their `not-` and `any-` forms) and the `#set!` properties
// ("injection.language" and the like). Each pattern is read once, on its
// first match, and kept for the life of the query: the regular expressions
// are compiled once, not on every highlight. Safe to share between threads.
//
//   const QueryPredicates& predicates = query.predicates();
//   if (!predicates.satisfied(match, RopeTextProvider(slice))) continue;
//   for (const auto& p : predicates.properties(match.pattern_index)) ...

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

namespace syntax {

class RopeTextProvider;

struct QueryProperty {
  std::string key;
  std::optional<std::string> value;
};

class QueryPredicates {
 public:
  // `query` outlives this.
  explicit QueryPredicates(const TSQuery* query);
  ~QueryPredicates();
  QueryPredicates(const QueryPredicates&) = delete;
  QueryPredicates& operator=(const QueryPredicates&) = delete;

  // Whether the match's captures pass every text predicate of its pattern;
  // `text` reads the nodes of the tree's own text.
  bool satisfied(const TSQueryMatch& match, const RopeTextProvider& text) const;
  const std::vector<QueryProperty>& properties(std::uint32_t pattern) const;

  // How many regular expressions have been compiled so far: each pattern's
  // once, when it first matches.
  std::size_t regexes_compiled() const { return m_regexes.load(std::memory_order_relaxed); }

 private:
  struct Pattern;
  const Pattern& pattern(std::uint32_t index) const;
  static std::unique_ptr<Pattern> read_pattern(const TSQuery* query, std::uint32_t index);

  const TSQuery* m_query;
  mutable std::vector<std::unique_ptr<Pattern>> m_patterns;
  mutable std::vector<std::once_flag> m_once;
  mutable std::atomic<std::size_t> m_regexes { 0 };
};

}  // namespace syntax
