#pragma once
// The parser of the formula markup: a whole source file read as markup,
// with "#" code and "$" math inside it. Syntax errors are collected with
// their spans; a nesting deeper than kMaxNesting ends the parse with an
// error, so no input runs the parser off the stack.
//
//   SyntaxTree tree = parse("#let half(x) = x / 2\n$half(3)$");

#include <string_view>

#include "xmath/syntax/ast.h"

namespace xmath::syntax {

inline constexpr int kMaxNesting = 256;

SyntaxTree parse(std::string_view source);

// The parse of `source` whose root markup starts with `items` (with their
// extents), read up to `offset` of the same text elsewhere; the caller keeps
// their nodes alive.
SyntaxTree parse_after(std::string_view source, std::span<const Node* const> items,
                       std::span<const ItemExtent> extents, std::size_t offset);

}  // namespace xmath::syntax
