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

}  // namespace xmath::syntax
