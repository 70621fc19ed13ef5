#pragma once
// The Unicode math alphanumerics: a letter or digit in a letter variant
// (serif, sans-serif, fraktur, monospace, double-struck, calligraphic),
// bold or not, italic or not, as the character of the Mathematical
// Alphanumeric Symbols block (or of Letterlike Symbols, where the block
// has a hole) that a math font draws it with.
//
//   styled_char(U'x', MathVariant::Serif, false, std::nullopt);  // U+1D465 𝑥
//   styled_char(U'R', MathVariant::DoubleStruck, false, false);  // U+211D ℝ

#include <optional>

#include "xmath/eval/content.h"

namespace xmath::layout {

// `italic` unset: Latin letters and lowercase Greek of the serif variant
// are italic, as in TeX; capital Greek, digits and the rest are upright.
// Characters without a styled form come back unchanged.
char32_t styled_char(char32_t c, eval::MathVariant variant, bool bold, std::optional<bool> italic);

}  // namespace xmath::layout
