#pragma once
// The math prelude: the markup definitions every formula's source starts
// with. Twenty-one are the functions the converter's output calls where the
// markup has no direct form of a LaTeX construct (mxsqrt for \sqrt with its
// optional index, mxbold for \mathbf, mxarray for the array environment,
// ...); the other ten are `textmath`, `zws` and LaTeX's matrix and aligned
// environments.

#include <string_view>

namespace xmath {

std::string_view math_prelude();

}  // namespace xmath
