#pragma once
// The LaTeX-to-markup converter: a formula as models and people write it
// (without its dollar signs) into the formula markup the evaluator reads,
// with the prelude's functions for what the markup has no direct form of.
// Every markup character that the LaTeX means literally is escaped, so the
// output always parses.
//
//   convert_math("\\frac{a}{b}^2");  // "frac(a, b)^2"
//   convert_math("\\foo");           // error: "unknown command \foo at offset 0"
//
// Errors name the command or brace at fault and its byte offset.

#include <cstddef>
#include <string>
#include <string_view>

#include "xstd/result.h"

namespace xmath::convert {

// Longer formulas are refused: they are no formula a reply shows.
inline constexpr std::size_t kMaxFormulaBytes = 64 * 1024;
// Nesting deeper than this many levels is refused before the stack runs
// low; a braced group takes two levels, a command's argument three.
inline constexpr int kMaxDepth = 256;

xstd::Result<std::string> convert_math(std::string_view latex);

}  // namespace xmath::convert
