// Formulas that push the layout: wider than a hundred thousand pixels, a
// character no face has, sizes of zero, below zero and not a number,
// deep nesting and a large matrix. Each lays out or fails with a message;
// none crashes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "loom/components/div.h"
#include "xmath/compute_paged_document.h"
#include "xmath/tests/formula_window.h"
#include "xmath/tests/layout_support.h"
#include "xmath/typst_element.h"

namespace xmath::tests {
namespace {

// `wide` and `width` are declared before the window because the root lambda captures by reference
// and the window may call it until it is destroyed.
TEST(HostileLayout, AFormulaWiderThanAHundredThousandPixelsLaysOutAndPaintsOnlyWhatShows) {
  std::string wide;
  for (int i = 0; i < 4000; ++i) wide += "x_" + std::to_string(i) + " + ";
  wide += "y";
  FormulaWindow w(400, 200);
  float width = 0;
  const auto& scene = w.draw([&](loom::window::Window&, loom::app::App&) {
    auto d = loom::components::div();
    d.interactivity.bounds_name = "wide";
    d.interactivity.base_style->display = loom::style::Display::Flex;
    d.interactivity.base_style->text.font_size = loom::geometry::AbsoluteLength::pixels(16);
    d.children.push_back(TypstElement(wide).into_element());
    auto row = loom::components::div();
    row.interactivity.base_style->display = loom::style::Display::Flex;
    // The named div is an item of this flex row, so the bounds read back below are those of the
    // formula and not of the 400 pixel window.
    row.children.push_back(std::move(d).into_element());
    return std::move(row).into_element();
  });
  w.update([&](loom::window::Window& win, loom::app::App&) {
    // The bounds are looked up by name in the frame just rendered; `at` throws if the name was
    // never recorded.
    width = win.rendered_frame().named_bounds.at("wide").size.width.value;
  });
  EXPECT_GT(width, 100000);
  EXPECT_TRUE(std::isfinite(width));
  // Glyphs past the window's edge are clipped away, not painted.
  EXPECT_GT(scene.paths().size(), 10u);
  // The 4000 terms alone bring an x and a plus each, over 8000 glyphs before the digits, so a
  // count below 200 shows that the clipping took effect.
  EXPECT_LT(scene.paths().size(), 200u);
}

TEST(HostileLayout, ACharacterNoFaceHasTakesTheMissingGlyph) {
  // U+0378, which Unicode leaves unassigned: in no built-in face.
  Typeset t = typeset("a \xcd\xb8 b");
  // Spaces set no glyph in math, which leaves the two letters and the unknown character between
  // them at index 1.
  ASSERT_EQ(t.glyphs.size(), 3u);
  EXPECT_EQ(t.glyphs[1].id, 0) << "the math font's missing glyph";
  EXPECT_GT(t.glyphs[1].advance, 0) << "which still takes its room";
  FormulaWindow w(200, 100);
  const auto& scene = w.draw([](loom::window::Window&, loom::app::App&) {
    return TypstElement("a \xcd\xb8 b").into_element();
  });
  // A lower bound: the a and the b must paint, whatever the missing glyph looks like.
  EXPECT_GE(scene.paths().size(), 2u);
}

TEST(HostileLayout, ZeroNegativeAndNotANumberSizes) {
  const auto black = color::Hsla::black();
  // Zero is a legal size: the formula is laid out and its page collapses to nothing.
  auto zero = compute_paged_document(shared_manager(), "\\frac{x^2}{\\sqrt{y}}", 0, black);
  ASSERT_TRUE(zero);
  EXPECT_EQ((*zero)->pages.front().frame.width(), 0);
  EXPECT_EQ((*zero)->pages.front().frame.height(), 0);
  auto negative = compute_paged_document(shared_manager(), "x", -16, black);
  ASSERT_FALSE(negative);
  EXPECT_EQ(negative.error().message(), "font size must not be negative");
  // NaN compares false with everything and infinity is above zero, so a test for negative sizes
  // alone would let both through.
  for (float size : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    auto odd = compute_paged_document(shared_manager(), "x", size, black);
    ASSERT_FALSE(odd) << size;
    EXPECT_FALSE(odd.error().message().empty()) << size;
  }
}

TEST(HostileLayout, DeepNestingAndALargeMatrixLayOut) {
  std::string nested = "x";
  // Wraps from the inside out: two rounds give `\frac{1}{\frac{1}{x}}`. Sixty rounds stay below
  // the converter's limit of 256 levels.
  for (int i = 0; i < 60; ++i) nested = "\\frac{1}{" + nested + "}";
  auto deep = compute_paged_document(shared_manager(), nested, 16, color::Hsla::black());
  // The streamed message is evaluated only when the check fails, so `error()` is not called on a
  // good result.
  EXPECT_TRUE(deep) << deep.error().message();
  std::string roots = "x";
  for (int i = 0; i < 60; ++i) roots = "\\sqrt{" + roots + "}";
  auto rooted = compute_paged_document(shared_manager(), roots, 16, color::Hsla::black());
  EXPECT_TRUE(rooted) << rooted.error().message();
  std::string matrix = "\\begin{pmatrix}";
  for (int r = 0; r < 60; ++r) {
    // The separator goes before every cell but the first of its row. The 3600 cells hold products
    // from 0 to 59 * 59 = 3481, so the column widths differ.
    for (int c = 0; c < 60; ++c) matrix += (c ? " & " : "") + std::to_string(r * c);
    matrix += " \\\\ ";
  }
  matrix += "\\end{pmatrix}";
  auto big = compute_paged_document(shared_manager(), matrix, 16, color::Hsla::black());
  ASSERT_TRUE(big) << big.error().message();
  // Sixty rows at size 16 must come out taller than 960 points, which they could not if rows were
  // dropped or overlapped.
  EXPECT_GT((*big)->pages.front().frame.height(), 60 * 16);
}

}  // namespace
}  // namespace xmath::tests
