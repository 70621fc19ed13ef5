#pragma once
// One formula's compile: its LaTeX converted to markup and wrapped as
//
//   #set page(width: auto, height: auto, margin: 0pt)\n
//   <the math prelude>\n#set text(size: 16pt, fill: rgb("#000000ff"))\n$<markup>$
//
// and compiled as the only file, "main.typ", of a world that offers nothing
// else but the built-in fonts: evaluated into the content tree, then laid
// out into one page of frames. One typesetting point is one logical pixel.
// The manager's document cache remembers each source text's result.
//
//   auto document = compute_paged_document(manager, "\\frac{a}{b}", 16, color);
//   if (!document) log(document.error().message());  // one line per error

#include <memory>
#include <string>
#include <string_view>

#include "color/color.h"
#include "xmath/eval/eval.h"
#include "xmath/frame/frame.h"
#include "xmath/typst_manager.h"
#include "xstd/result.h"

namespace xmath {

// The colour as a quoted literal: "\"#rrggbbaa\"", each channel times 255
// rounded half away from zero and clamped, NaN as 0.
std::string color_literal(const color::Hsla& color);

// The shortest decimal that reads back as the same float, without exponent
// (16 -> "16", 13.5 -> "13.5").
std::string font_size_text(float font_size);

// The prelude, the text rule and "$markup$"; the converter's message when
// the LaTeX does not convert.
xstd::Result<std::string> formula_body_text(std::string_view formula, float font_size, const color::Hsla& color);

// The page rule followed by the body.
std::string formula_source_text(std::string_view body);

// The document's content tree and page settings. Errors: the converter's
// message alone, or the compile's messages joined by line feeds.
xstd::Result<eval::EvaluatedDocument> evaluate_formula(const TypstManager& manager, std::string_view formula,
                                                       float font_size, const color::Hsla& color);

// The typeset document, or the error text: the converter's message alone,
// the compile's messages joined by line feeds, or the layout's.
xstd::Result<std::shared_ptr<const frame::PagedDocument>> compute_paged_document(const TypstManager& manager,
                                                                                std::string_view formula,
                                                                                float font_size,
                                                                                const color::Hsla& color);

}  // namespace xmath
