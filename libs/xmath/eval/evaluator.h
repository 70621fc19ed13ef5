#pragma once
// The tree walk behind `evaluate`: markup, math and code nodes into values
// and content. The library's functions get it to call functions back (an
// array's map) and to read files through the world.

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xmath/eval/eval.h"
#include "xmath/eval/value.h"
#include "xmath/eval/world.h"

namespace xmath::syntax {
struct Node;
}

namespace xmath::eval {

class Library;

class Evaluator {
 public:
  explicit Evaluator(const World& world);
  Evaluator(const Evaluator&) = delete;
  Evaluator& operator=(const Evaluator&) = delete;

  EvalOutput run();

  // Calls a function value with its arguments.
  xstd::Result<Value> call(const Value& callee, Args args);
  const World& world() const { return m_world; }

 private:
  using Node = syntax::Node;
  using ScopeRef = Scope*;

  void report(const xstd::Error& error);
  Scope* new_scope(Scope* parent);

  xstd::Result<Content> eval_markup(const Node& node, const ScopeRef& scope, bool top_level);
  xstd::Result<Content> eval_math(const Node& node, const ScopeRef& scope);
  xstd::Result<Value> eval_math_item(const Node& node, const ScopeRef& scope);
  xstd::Result<Value> eval_math_arg(const Node& node, const ScopeRef& scope);
  xstd::Result<Value> eval_expr(const Node& node, const ScopeRef& scope);
  xstd::Result<Value> eval_code_block(const Node& node, const ScopeRef& scope);
  xstd::Result<Value> eval_call(const Node& node, const ScopeRef& scope);
  xstd::Result<Args> eval_args(const Node& node, const ScopeRef& scope);
  xstd::Result<Value> eval_unary(const Node& node, const ScopeRef& scope);
  xstd::Result<Value> eval_binary(const Node& node, const ScopeRef& scope);
  xstd::Result<Value> eval_set(const Node& node, const ScopeRef& scope);
  xstd::Result<Value> eval_for(const Node& node, const ScopeRef& scope);
  xstd::Result<Value> lookup(const Node& node, const ScopeRef& scope, bool math) const;
  xstd::Result<Value> call_closure(const Func& func, Args args);
  xstd::Result<void> step();

  // Every scope of the evaluation; closures point into them.
  std::deque<Scope> m_scopes;
  const World& m_world;
  const Library& m_library;
  PageSettings m_page;
  std::vector<std::string> m_errors;
  int m_call_depth { 0 };
  std::size_t m_steps { 0 };
  // Content blocks, code blocks, closures and math entered; page rules need 0.
  int m_containers { 0 };
};

// The fields of content, dictionaries and modules ("text", "children").
xstd::Result<Value> field_of(const Value& target, std::string_view name);
// A method of an array, string, dictionary, argument list or content.
xstd::Result<Value> call_method(Evaluator& ev, const Value& target, std::string_view name, Args args);
// The value of a "+" of two block results: none joins as nothing, strings
// and content as content, arrays and dictionaries by concatenation.
xstd::Result<Value> join_values(const Value& a, const Value& b);
// A value shown in markup or math: none shows nothing, numbers their digits.
xstd::Result<Content> display_value(const Value& value, bool math);
// An attachment of `base`: a limits wrapper is unwrapped into the placement,
// else operators place their limits as TeX does.
Content make_attach(Content base, std::optional<Content> bottom, std::optional<Content> top, int primes);

}  // namespace xmath::eval
