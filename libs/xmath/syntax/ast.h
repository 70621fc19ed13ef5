#pragma once
// The syntax tree of the formula markup: markup (text, "#" code, "$" math),
// math (atoms, identifiers and calls, attachments, fractions, delimited
// groups) and code (let, set, if, for, closures, calls, arrays, operators).
// Nodes live in the tree's arena and point into the source text, so a tree
// is read while its source lives.
//
//   SyntaxTree tree = parse(source);   // syntax/parser.h
//   if (tree.errors.empty()) walk(*tree.root);

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xmath::syntax {

struct Span {
  std::uint32_t start { 0 };
  std::uint32_t end { 0 };
};

enum class Kind : std::uint8_t {
  // Markup.
  Markup,     // children: the items
  Text,       // text
  Space,      // white space (math or markup)
  Parbreak,   // a blank line
  Linebreak,  // "\" before white space
  Escape,     // text: the escaped character
  Equation,   // children: Math; flag: block
  // Math.
  Math,            // children: the items
  MathAtom,        // text: a letter, a number or another character; flag: escaped
  MathIdent,       // text: a name of two letters or more
  MathAlignPoint,  // "&"
  MathAttach,      // children: base, bottom or null, top or null; integer: primes
  MathFrac,        // children: numerator, denominator
  MathDelimited,   // children: opening MathAtom, Math body, closing MathAtom
  // Code.
  Ident,          // text
  None,
  Auto,
  Bool,           // flag
  Int,            // integer
  Float,          // number
  Numeric,        // number with unit
  Str,            // text: the decoded string
  CodeBlock,      // children: statements
  ContentBlock,   // children: Markup
  Parenthesized,  // children: the expression
  Array,          // children: expressions and Spread
  Dict,           // children: Named and Spread
  Named,          // text: the name; children: the value
  Spread,         // children: the expression, or none in a parameter list
  Unary,          // op; children: operand
  Binary,         // op; children: left, right
  FieldAccess,    // text: the field; children: target
  FuncCall,       // children: callee, Args
  Args,           // children: positional expressions, Named, Spread; flag: math arguments
  Closure,        // text: the name of a let, else empty; children: Params, body
  Params,         // children: Ident, Named (with default), Spread (sink)
  LetBinding,     // text: the name; children: the value (Closure for a function) or none
  SetRule,        // children: target, Args
  Conditional,    // children: condition, then, else or null
  ForLoop,        // text: the variable; children: iterable, body
};

enum class Op : std::uint8_t {
  None,
  Neg,
  Pos,
  Not,
  Add,
  Sub,
  Mul,
  Div,
  And,
  Or,
  Eq,
  Neq,
  Lt,
  Leq,
  Gt,
  Geq,
  In,
  NotIn,
};

enum class Unit : std::uint8_t { None, Pt, Mm, Cm, In, Em, Deg, Rad, Percent };

struct Node {
  Kind kind { Kind::Markup };
  Op op { Op::None };
  Unit unit { Unit::None };
  bool flag { false };
  Span span;
  std::string_view text;
  std::span<const Node* const> children;
  double number { 0 };
  std::int64_t integer { 0 };

  const Node* child(std::size_t i) const { return i < children.size() ? children[i] : nullptr; }
};

struct SyntaxError {
  Span span;
  std::string message;
};

// Where the parse of one item of the root markup stopped, and the end of
// the text it looked at: a later source that agrees up to `seen` parses
// the item the same way.
struct ItemExtent {
  std::uint32_t end { 0 };
  std::uint32_t seen { 0 };
};

struct SyntaxTree {
  std::unique_ptr<std::pmr::monotonic_buffer_resource> arena;
  const Node* root { nullptr };
  // In source order; a tree with errors is not evaluated.
  std::vector<SyntaxError> errors;
  // One per child of the root.
  std::vector<ItemExtent> extents;
  // The earlier parse whose items (and text) this tree reuses.
  std::shared_ptr<const void> base;
};

}  // namespace xmath::syntax
