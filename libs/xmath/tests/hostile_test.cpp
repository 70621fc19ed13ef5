// Input no formula should be, and what it ends in: an error text, never a
// crash, a hang or an overflowed stack.

#include <gtest/gtest.h>

#include <string>

#include "eval_support.h"
#include "color/color.h"
#include "xmath/compute_paged_document.h"
#include "xmath/convert/convert.h"
#include "xmath/typst_manager.h"

namespace {

using xmath::testing::converted;
using xmath::testing::evaluate_source;

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Runs a formula through conversion and evaluation and folds the outcome into one string, "ok" or
// the error's message, so that a test needs a single comparison.
std::string pipeline(std::string_view latex) {
  static const xmath::TypstManager manager = xmath::build_typst_manager();
  auto document = xmath::evaluate_formula(manager, latex, 16, color::Hsla::black());
  return document ? "ok" : document.error().message();
}

// Evaluates markup directly, without the LaTeX converter, and gives the first error when no
// document came out.
std::string first_error(std::string source) {
  auto out = evaluate_source(std::move(source));
  return out.document ? "ok" : out.errors.front();
}

TEST(Hostile, UnbalancedBracesAndALoneRight) {
  // Offsets count bytes from zero and name the opener left open: the second brace of `\frac{a}{b`
  // is at 8.
  EXPECT_EQ(pipeline("\\frac{a}{b"), "unbalanced braces: { is not closed at offset 8");
  EXPECT_EQ(pipeline("a}}"), "unbalanced braces: } closes nothing at offset 1");
  EXPECT_EQ(pipeline("x \\right)"), "\\right without \\left at offset 2");
  // The one `\right` closes the inner `\left[`, so the outer `\left(` at offset 0 is the one
  // reported.
  EXPECT_EQ(pipeline("\\left( \\left[ x \\right]"), "\\left without \\right at offset 0");
}

TEST(Hostile, TenThousandNestedGroupsHitTheDepthLimit) {
  // 20001 bytes, well below the length limit of 65536, so it is the depth check that answers.
  const std::string deep = repeat("{", 10000) + "x" + repeat("}", 10000);
  EXPECT_TRUE(converted(deep).starts_with("error: formula nests deeper than 256 levels at offset "));
  // Other openers, as many as the length limit lets through.
  for (std::string_view opener :
       {"\\frac{", "\\sqrt{", "x^{", "\\left(", "\\mathbf{", "\\text{$", "\\displaystyle ", "\\not"}) {
    SCOPED_TRACE(opener);
    // The longest opener has 14 bytes, and 4000 of them make 56000, still under the length limit.
    // None is closed, so the depth error also has to come before any complaint about balance.
    EXPECT_TRUE(converted(repeat(opener, 4000)).starts_with("error: formula nests deeper than 256 levels"));
  }
  // Well inside the limit, deep formulas are fine.
  EXPECT_EQ(pipeline(repeat("{", 100) + "x" + repeat("}", 100)), "ok");
  EXPECT_EQ(pipeline(repeat("\\frac{1}{", 60) + "x" + repeat("}", 60)), "ok");
}

// These sources skip the converter and its 256 levels, so the markup parser's own limit has to
// hold, in math, in code and in content brackets.
TEST(Hostile, DeepMarkupHitsTheParserLimit) {
  for (std::string_view opener : {"(", "[", "frac(", "x_("}) {
    SCOPED_TRACE(opener);
    EXPECT_EQ(first_error("$" + repeat(opener, 10000) + "$"), "the markup nests too deeply");
  }
  EXPECT_EQ(first_error("#" + repeat("(", 10000) + "1"), "the markup nests too deeply");
  EXPECT_EQ(first_error("#" + repeat("{", 10000)), "the markup nests too deeply");
  EXPECT_EQ(first_error(repeat("#[", 10000)), "the markup nests too deeply");
  // This source is shallow to parse; the depth arises while it runs, so a different limit stops
  // it.
  EXPECT_EQ(first_error("#let f(n) = if n > 0 { f(n - 1) } else { 0 }\n#f(10000)"),
            "maximum function call depth exceeded");
}

TEST(Hostile, AOneMegabyteFormulaIsRefused) {
  const std::string huge = repeat("x+", 512 * 1024);
  EXPECT_EQ(pipeline(huge), "formula is too long: 1048576 bytes, at most 65536");
  // Just under the limit it converts and evaluates.
  EXPECT_EQ(pipeline(repeat("x+", 16 * 1024) + "x"), "ok");
}

TEST(Hostile, InvalidUtf8IsRefusedWithItsOffset) {
  // The cases in turn: a byte that UTF-8 never uses, a three-byte sequence cut short, an overlong
  // slash and an encoded surrogate. The offset is that of the sequence's first byte.
  EXPECT_EQ(pipeline("ab\xff"), "invalid UTF-8 at offset 2");
  EXPECT_EQ(pipeline("\xe2\x88"), "invalid UTF-8 at offset 0");
  EXPECT_EQ(pipeline("x \xc0\xaf"), "invalid UTF-8 at offset 2");
  EXPECT_EQ(pipeline("\xed\xa0\x80"), "invalid UTF-8 at offset 0");
  // A correctly encoded U+FFFD is valid input and must not be taken for the mark of a failed
  // decoding.
  EXPECT_EQ(pipeline("\xef\xbf\xbd"), "ok");
}

TEST(Hostile, AFormulaAskingForAFileIsNotServed) {
  EXPECT_EQ(pipeline("\\includegraphics{/etc/passwd}"), "file not found (searched at /etc/passwd)");
  // The leading `..` steps stop at the root, as the path in the message shows.
  EXPECT_EQ(pipeline("\\includegraphics{../../../root/.ssh/id_rsa}"), "file not found (searched at /root/.ssh/id_rsa)");
  EXPECT_EQ(pipeline("\\input{main}"), "unknown command \\input at offset 0");
  // Markup that only a converter bug could write cannot reach a file either.
  EXPECT_EQ(first_error("#read(\"/etc/hostname\")"), "file not found (searched at /etc/hostname)");
}

TEST(Hostile, ControlCharactersAndStrayMarkupStayInert) {
  // The length is passed explicitly, since the NUL would otherwise end the literal after the a.
  EXPECT_EQ(converted(std::string("a\0b", 3)), "a b");
  EXPECT_EQ(converted("\x01x\x7f"), "x");
  EXPECT_EQ(pipeline("\"); #read(\"x\") //"), "unexpected # at offset 4");
  EXPECT_EQ(pipeline("\"); \\#read(\"x\") //"), "ok");
  // Text becomes a quoted string with its inner quotes escaped, so the `#read` stays characters
  // inside that string.
  EXPECT_EQ(converted("\\text{\"); #read(\"x\")}"), "\"\\\"); #read(\\\"x\\\")\"");
  EXPECT_EQ(pipeline("\\text{$\\}$}"), "ok");
}

}  // namespace
