#pragma once
// The source text of one formula's compile, and the compile's evaluation
// half. The formula's LaTeX is converted to markup and wrapped as
//
//   #set page(width: auto, height: auto, margin: 0pt)\n
//   <the math prelude>\n#set text(size: 16pt, fill: rgb("#000000ff"))\n$<markup>$
//
// and compiled as the only file, "main.typ", of a world that offers nothing
// else but the built-in fonts. One typesetting point is one logical pixel.
//
//   auto document = evaluate_formula(manager, "\\frac{a}{b}", 16, color);
//   if (!document) log(document.error().message());  // one line per error

#include <string>
#include <string_view>

#include "loom/style/color.h"
#include "xmath/eval/eval.h"
#include "xmath/typst_manager.h"
#include "xstd/result.h"

namespace xmath {

// The colour as a quoted literal: "\"#rrggbbaa\"", each channel times 255
// rounded half away from zero and clamped, NaN as 0.
std::string color_literal(const loom::style::Hsla& color);

// The shortest decimal that reads back as the same float, without exponent
// (16 -> "16", 13.5 -> "13.5").
std::string font_size_text(float font_size);

// The prelude, the text rule and "$markup$"; the converter's message when
// the LaTeX does not convert.
xstd::Result<std::string> formula_body_text(std::string_view formula, float font_size, const loom::style::Hsla& color);

// The page rule followed by the body.
std::string formula_source_text(std::string_view body);

// The document's content tree and page settings. Errors: the converter's
// message alone, or the compile's messages joined by line feeds.
xstd::Result<eval::EvaluatedDocument> evaluate_formula(const TypstManager& manager, std::string_view formula,
                                                       float font_size, const loom::style::Hsla& color);

}  // namespace xmath
