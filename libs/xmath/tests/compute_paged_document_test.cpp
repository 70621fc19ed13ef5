#include "xmath/compute_paged_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "color/color.h"
#include "xlog/xlog.h"
#include "xmath/eval/content_debug.h"
#include "xmath/prelude.h"
#include "xmath/typst_manager.h"

namespace {

using color::Hsla;

const xmath::TypstManager& manager() {
  static const xmath::TypstManager shared = xmath::build_typst_manager();
  return shared;
}

std::string body(std::string_view formula, float size, Hsla color) {
  auto text = xmath::formula_body_text(formula, size, color);
  return text ? *text : "error: " + text.error().message();
}

TEST(SourceText, EdgeCases) {
  struct Case {
    float size;
    Hsla color;
    const char* size_text;
    const char* color_text;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<Case> cases {
      {16, Hsla::black(), "16", "\"#000000ff\""},
      {13.5f, Hsla::black(), "13.5", "\"#000000ff\""},
      {0.1f, Hsla::white(), "0.1", "\"#ffffffff\""},
      {16, Hsla {0, 0, 0, 0.5f}, "16", "\"#00000080\""},
      {16, Hsla {0, 1, 0.5f, 1}, "16", "\"#ff0000ff\""},
      {16, Hsla {2.0f / 3, 1, 0.5f, 0.25f}, "16", "\"#0000ff40\""},
      {16, Hsla {0, 0, nan, 1}, "16", "\"#000000ff\""},
      {16, Hsla {0, 0, 1.5f, -1}, "16", "\"#ffffff00\""},
      {1234567, Hsla::black(), "1234567", "\"#000000ff\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xmath::font_size_text(c.size), c.size_text);
    EXPECT_EQ(xmath::color_literal(c.color), c.color_text);
    std::string expected = std::string(xmath::math_prelude()) + "\n#set text(size: " + c.size_text +
                           "pt, fill: rgb(" + c.color_text + "))\n$x$";
    EXPECT_EQ(body("x", c.size, c.color), expected);
  }
}

TEST(SourceText, IsThePageRuleThenTheBodyByteForByte) {
  std::string text = body("\\frac{a}{b}", 16, Hsla::black());
  EXPECT_EQ(xmath::formula_source_text(text),
            "#set page(width: auto, height: auto, margin: 0pt)\n" + std::string(xmath::math_prelude()) +
                "\n#set text(size: 16pt, fill: rgb(\"#000000ff\"))\n$frac(a, b)$");
  EXPECT_TRUE(body("", 16, Hsla::black()).ends_with("))\n$$"));
}

TEST(EvaluateFormula, LogsTheBodyAndReturnsTheContentTree) {
  xlog::ScopedCapture capture;
  auto document = xmath::evaluate_formula(manager(), "x^2", 16, Hsla::white());
  ASSERT_TRUE(document);
  EXPECT_TRUE(capture.contains("xmath::compute_paged_document", "typst_text=\n#let mxsqrt"));
  EXPECT_TRUE(capture.contains("xmath::compute_paged_document", "fill: rgb(\"#ffffffff\"))\n$x^2$"));
  EXPECT_FALSE(document->page.width);
  EXPECT_FALSE(document->page.height);
  EXPECT_EQ(xmath::eval::debug_form(document->body),
            "(text-style size=16pt fill=#ffffffff (equation inline (attach (ord \"x\") t=(ord \"2\"))))");
  auto empty = xmath::evaluate_formula(manager(), "", 16, Hsla::white());
  ASSERT_TRUE(empty);
  EXPECT_EQ(xmath::eval::debug_form(empty->body), "(text-style size=16pt fill=#ffffffff (equation inline (seq)))");
}

TEST(EvaluateFormula, ColourAndLabelCommandsChangeNothing) {
  auto coloured = xmath::evaluate_formula(manager(), "\\color{red} x \\label{a}", 16, Hsla::black());
  auto plain = xmath::evaluate_formula(manager(), "x", 16, Hsla::black());
  ASSERT_TRUE(coloured && plain);
  EXPECT_EQ(xmath::eval::debug_form(coloured->body), xmath::eval::debug_form(plain->body));
}

TEST(EvaluateFormula, ErrorsReadAsTheConverterOrTheCompileWritesThem) {
  xlog::ScopedCapture capture;
  auto rejected = xmath::evaluate_formula(manager(), "\\frac{a}{", 16, Hsla::black());
  ASSERT_FALSE(rejected);
  EXPECT_EQ(rejected.error().message(), "unbalanced braces: { is not closed at offset 8");
  // Nothing was compiled, so nothing was logged.
  EXPECT_FALSE(capture.contains("xmath::compute_paged_document", "typst_text="));
  auto files = xmath::evaluate_formula(
      manager(), "\\includegraphics{a.png} \\includegraphics{b.png} \\includegraphics{a.png}", 16, Hsla::black());
  ASSERT_FALSE(files);
  EXPECT_EQ(files.error().message(), "file not found (searched at /a.png)\nfile not found (searched at /b.png)");
}

}  // namespace
