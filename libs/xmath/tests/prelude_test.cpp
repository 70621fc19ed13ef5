/*
 * Pins the prelude from three sides: its text, its syntax tree and its evaluation. A plain text
 * scan collects the defined names, and the parsed tree is counted separately, so the two check
 * each other. The counts and the length are exact, so adding or removing a definition means
 * changing them here together.
 */
#include "xmath/prelude.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "eval_support.h"
#include "xmath/syntax/parser.h"

namespace {

std::vector<std::string> definitions() {
  std::vector<std::string> names;
  std::string_view prelude = xmath::math_prelude();
  for (std::size_t at = prelude.find("\n#let "); at != std::string_view::npos; at = prelude.find("\n#let ", at + 1)) {
    // The searched text is six characters long, its newline included, so the name starts six
    // further on. It ends at a parenthesis, a space or an equals sign, which covers functions and
    // plain values.
    std::size_t start = at + 6;
    std::size_t end = prelude.find_first_of("( =", start);
    names.emplace_back(prelude.substr(start, end - start));
  }
  return names;
}

TEST(Prelude, HasItsLengthAndShape) {
  std::string_view prelude = xmath::math_prelude();
  EXPECT_EQ(prelude.size(), 1950u);
  EXPECT_TRUE(prelude.starts_with("\n"));
  EXPECT_TRUE(prelude.ends_with("}\n"));
  EXPECT_EQ(definitions().size(), 31u);
  // Nothing but definitions: every top-level line is a #let or inside one.
  xmath::syntax::SyntaxTree tree = xmath::syntax::parse(prelude);
  ASSERT_TRUE(tree.errors.empty());
  std::size_t lets = 0;
  for (const auto* child : tree.root->children) {
    if (child->kind == xmath::syntax::Kind::LetBinding) {
      lets++;
    } else {
      EXPECT_EQ(child->kind, xmath::syntax::Kind::Space);
    }
  }
  EXPECT_EQ(lets, 31u);
}

TEST(Prelude, DefinesTheConverterFunctionsAndTheEnvironments) {
  std::vector<std::string> names = definitions();
  std::set<std::string> defined(names.begin(), names.end());
  // As many as were scanned, so no name is defined twice. The 21 counted by prefix and the ten
  // listed below add up to 31.
  EXPECT_EQ(defined.size(), 31u);
  std::size_t called = 0;
  for (const std::string& name : names) called += name.starts_with("mx");
  EXPECT_EQ(called, 21u);
  for (const char* name : {"textmath", "zws", "pmatrix", "bmatrix", "Bmatrix", "vmatrix", "Vmatrix", "matrix",
                           "smallmatrix", "aligned"})
    EXPECT_TRUE(defined.count(name)) << name;
}

TEST(Prelude, EvaluatesWithoutOutput) {
  auto out = xmath::testing::evaluate_source(std::string(xmath::math_prelude()));
  ASSERT_TRUE(out.document) << (out.errors.empty() ? "" : out.errors.front());
  EXPECT_TRUE(out.document->body.empty());
}

}  // namespace
