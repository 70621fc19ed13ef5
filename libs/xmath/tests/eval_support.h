#pragma once
// Test support: formulas evaluated in a world of the standard library and
// one source file (a manager without fonts), and their trees in debug form.

#include <memory>
#include <string>
#include <string_view>

#include "xmath/eval/eval.h"
#include "xmath/typst_manager.h"
#include "xstd/result.h"

namespace xmath::testing {

// The standard library, an empty font book and no font slots.
const TypstManager& fontless_manager();

// The output of evaluating `source` as main.typ.
eval::EvalOutput evaluate_source(std::string source);

// The debug form of the equation that `$math$` after the prelude yields, or
// the error messages joined by line feeds.
std::string math_tree(std::string_view math);

// The same for a LaTeX formula, converted first.
std::string latex_tree(std::string_view latex);

// Converted markup, or "error: " and the message.
std::string converted(std::string_view latex);

}  // namespace xmath::testing
