/*
 * Evaluates the text predicates of a tree-sitter query, such as `#eq?` and `#match?`, against the
 * matches the query produces. Each pattern's predicate steps are parsed into a small list the
 * first time that pattern is needed, under its own once flag, and kept from then on. satisfied()
 * fetches that list and requires every predicate in it to hold for the captured nodes. Properties
 * given with `#set!` are collected in the same pass but do not filter.
 */
#include "syntax/query_predicates.h"

#include <re2/re2.h>

#include <algorithm>

#include "syntax/text_provider.h"
#include "syntax/tree_sitter_handles.h"

namespace syntax {

namespace {
enum class Kind : std::uint8_t { EqString, EqCapture, Match, AnyOf };

struct TextPredicate {
  Kind kind { Kind::EqString };
  std::uint32_t capture { 0 };
  // Used by EqCapture only, which compares two captures instead of a capture and a fixed text.
  std::uint32_t other_capture { 0 };
  // False for the "not-" forms. It is applied to each node's result, before the results of several
  // nodes are combined.
  bool positive { true };
  // Every node of the capture must pass (the plain forms); else any one.
  bool all_nodes { true };
  // Holds exactly one text for EqString and the whole list for AnyOf.
  std::vector<std::string> values;
  std::unique_ptr<re2::RE2> regex;
};
}  // namespace

struct QueryPredicates::Pattern {
  std::vector<TextPredicate> predicates;
  std::vector<QueryProperty> properties;
  // A predicate this program cannot evaluate (a regular expression RE2
  // refuses) makes every match of the pattern fail.
  bool broken { false };
};

// Nothing is parsed here, so the query must stay alive as long as patterns may still be read.
// m_once takes its length from m_patterns, which therefore has to be declared before it.
QueryPredicates::QueryPredicates(const TSQuery* query)
    : m_query(query), m_patterns(ts_query_pattern_count(query)), m_once(m_patterns.size()) {}

// Defined here because Pattern is complete only in this file, and destroying the owned patterns
// needs the full type.
QueryPredicates::~QueryPredicates() = default;

const std::vector<QueryProperty>& QueryPredicates::properties(std::uint32_t pattern_index) const {
  return pattern(pattern_index).properties;
}

const QueryPredicates::Pattern& QueryPredicates::pattern(std::uint32_t index) const {
  // at() throws for an index out of range, which also covers the unchecked m_once access, as both
  // have the same length.
  auto& slot = m_patterns.at(index);
  std::call_once(m_once[index], [&] {
    slot = read_pattern(m_query, index);
    const auto regexes = std::count_if(slot->predicates.begin(), slot->predicates.end(),
                                       [](const TextPredicate& p) { return p.regex != nullptr; });
    // Relaxed order is enough for a plain counter; call_once is what makes the parsed pattern
    // visible to other threads.
    m_regexes.fetch_add(static_cast<std::size_t>(regexes), std::memory_order_relaxed);
  });
  return *slot;
}

std::unique_ptr<QueryPredicates::Pattern> QueryPredicates::read_pattern(const TSQuery* query, std::uint32_t index) {
  auto slot = std::make_unique<Pattern>();
  Pattern& out = *slot;
  std::uint32_t count = 0;
  const TSQueryPredicateStep* steps = ts_query_predicates_for_pattern(query, index, &count);
  std::uint32_t start = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (steps[i].type != TSQueryPredicateStepTypeDone) continue;
    const TSQueryPredicateStep* args = steps + start + 1;
    // For `(#eq? @a "x")` the Done step is at i = 3, so argc is 2. A Done step on its own makes
    // this wrap around, but named is false then and argc is not used.
    const std::uint32_t argc = i - start - 1;
    const bool named = i > start && steps[start].type == TSQueryPredicateStepTypeString;
    // Moved on before any of the continues below, so that a skipped predicate cannot shift the
    // start of the next one.
    start = i + 1;
    if (!named) continue;
    std::string_view op = query_string(query, args[-1].value_id);
    auto is_string = [&](std::uint32_t k) { return args[k].type == TSQueryPredicateStepTypeString; };
    auto is_capture = [&](std::uint32_t k) { return args[k].type == TSQueryPredicateStepTypeCapture; };
    if (op == "set!") {
      if (argc >= 1 && is_string(0)) {
        QueryProperty p {std::string(query_string(query, args[0].value_id)), std::nullopt};
        if (argc >= 2 && is_string(1)) p.value = std::string(query_string(query, args[1].value_id));
        out.properties.push_back(std::move(p));
      }
      continue;
    }
    TextPredicate p;
    std::string_view base = op;
    if (base.starts_with("not-")) {
      p.positive = false;
      base.remove_prefix(4);
    }
    // "any-of?" is an operator in its own right and keeps its prefix. "any-eq?" becomes "eq?" with
    // all_nodes false, and "not-any-of?" has lost only its "not-" above.
    if (base.starts_with("any-") && base != "any-of?") {
      p.all_nodes = false;
      base.remove_prefix(4);
    }
    if ((base == "eq?" || base == "match?") && argc == 2 && is_capture(0)) {
      p.capture = args[0].value_id;
      if (base == "eq?" && is_capture(1)) {
        p.kind = Kind::EqCapture;
        p.other_capture = args[1].value_id;
      } else if (base == "eq?") {
        p.kind = Kind::EqString;
        p.values.emplace_back(query_string(query, args[1].value_id));
      } else {
        p.kind = Kind::Match;
        re2::RE2::Options options;
        // A refused expression is recorded in broken below, so RE2 need not log it as well.
        options.set_log_errors(false);
        std::string_view pattern_text = query_string(query, args[1].value_id);
        p.regex = std::make_unique<re2::RE2>(re2::StringPiece(pattern_text.data(), pattern_text.size()), options);
        if (!p.regex->ok()) out.broken = true;
      }
      out.predicates.push_back(std::move(p));
    } else if (base == "any-of?" && argc >= 1 && is_capture(0)) {
      p.kind = Kind::AnyOf;
      p.capture = args[0].value_id;
      for (std::uint32_t k = 1; k < argc; ++k) {
        if (is_string(k)) p.values.emplace_back(query_string(query, args[k].value_id));
      }
      out.predicates.push_back(std::move(p));
    }
    // Other predicates (`#is?`, `#select-adjacent!`, ...) do not filter.
  }
  return slot;
}

bool QueryPredicates::satisfied(const TSQueryMatch& match, const RopeTextProvider& text) const {
  const Pattern& p = pattern(match.pattern_index);
  if (p.broken) return false;
  // NOTE: only a regular expression or a match of two captures needs a
  // node's text in one piece; equality and any-of compare chunk by chunk.
  std::string scratch;
  // Two buffers, because comparing two captures holds both texts at the same time.
  std::string other_scratch;
  for (const TextPredicate& predicate : p.predicates) {
    auto passes = [&](TSNode node) {
      switch (predicate.kind) {
        case Kind::EqString:
          return text.equals(node, predicate.values.front()) == predicate.positive;
        case Kind::Match: {
          const std::string_view piece = text.text(node, scratch);
          // PartialMatch looks for the expression anywhere in the text; an expression that must
          // cover the whole node has to carry its own anchors.
          return re2::RE2::PartialMatch(re2::StringPiece(piece.data(), piece.size()), *predicate.regex) ==
                 predicate.positive;
        }
        case Kind::AnyOf: {
          const bool any = std::any_of(predicate.values.begin(), predicate.values.end(),
                                       [&](const std::string& value) { return text.equals(node, value); });
          return any == predicate.positive;
        }
        // Not reached: capture pairs are handled before passes() is called. The case keeps the
        // switch complete.
        case Kind::EqCapture:
          return true;
      }
      return true;
    };
    if (predicate.kind == Kind::EqCapture) {
      // Only the first node of each capture is compared. If either capture has no node in this
      // match, the predicate does not reject it.
      const TSNode* first = nullptr;
      const TSNode* second = nullptr;
      for (std::uint16_t i = 0; i < match.capture_count; ++i) {
        if (!first && match.captures[i].index == predicate.capture) first = &match.captures[i].node;
        if (!second && match.captures[i].index == predicate.other_capture) second = &match.captures[i].node;
      }
      if (first && second &&
          (text.text(*first, scratch) == text.text(*second, other_scratch)) != predicate.positive)
        return false;
      continue;
    }
    // For nodes "foo" and "bar", `#eq? @a "foo"` gives true and false: the plain form rejects the
    // match, while `#any-eq?` accepts it. When the capture has no node, these starting values let
    // the plain form pass and the any form fail.
    bool any = false;
    bool all = true;
    for (std::uint16_t i = 0; i < match.capture_count; ++i) {
      if (match.captures[i].index != predicate.capture) continue;
      const bool ok = passes(match.captures[i].node);
      any = any || ok;
      all = all && ok;
    }
    if (predicate.all_nodes ? !all : !any) return false;
  }
  return true;
}

}  // namespace syntax
