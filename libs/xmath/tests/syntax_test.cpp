/*
 * Checks the parser by walking to known places in its trees, and the parse memo by comparing its
 * trees with fresh parses. Trees are compared as text through dump, so two parses with no nodes in
 * common can still be found equal; where reuse itself is in question, node addresses are compared.
 * A memo carries state from one parse to the next, so the order of the parse calls matters.
 */
#include "xmath/syntax/parser.h"

#include <gtest/gtest.h>

#include <string>

#include "xmath/prelude.h"
#include "xmath/syntax/parse_memo.h"

namespace {

using xmath::syntax::Kind;
using xmath::syntax::Node;

// The tree's shape: kinds by number, texts, flags and children.
std::string dump(const Node* node) {
  if (!node) return "~";
  std::string out = "(" + std::to_string(static_cast<int>(node->kind));
  if (!node->text.empty()) out += " '" + std::string(node->text) + "'";
  if (node->flag) out += " !";
  // Written only when it is not 0, so a node with integer 0 prints like one that never set it.
  if (node->integer) out += " " + std::to_string(node->integer);
  for (const Node* child : node->children) out += " " + dump(child);
  return out + ")";
}

std::string parsed(std::string_view source) { return dump(xmath::syntax::parse(source).root); }

TEST(Syntax, MathItemsAndTheirNesting) {
  auto tree = xmath::syntax::parse("$x_1^2 + frac(a, b)$");
  ASSERT_TRUE(tree.errors.empty());
  const Node* math = tree.root->children[0]->children[0];
  ASSERT_EQ(math->kind, Kind::Math);
  EXPECT_EQ(math->children[0]->kind, Kind::MathAttach);
  EXPECT_EQ(math->children[0]->children[1]->text, "1");
  EXPECT_EQ(math->children[0]->children[2]->text, "2");
  const Node* call = math->children.back();
  ASSERT_EQ(call->kind, Kind::FuncCall);
  EXPECT_EQ(call->children[0]->text, "frac");
  EXPECT_TRUE(call->children[1]->flag);
  EXPECT_EQ(call->children[1]->children.size(), 2u);
}

TEST(Syntax, RowsNamedArgumentsAndClosures) {
  auto rows = xmath::syntax::parse("$mat(delim: \"[\", a, b; c, d)$");
  ASSERT_TRUE(rows.errors.empty());
  const Node* args = rows.root->children[0]->children[0]->children[0]->children[1];
  ASSERT_EQ(args->children.size(), 3u);
  EXPECT_EQ(args->children[0]->kind, Kind::Named);
  // A semicolon turns the positional arguments into rows: "a, b; c, d" gives two arrays of two, so
  // with the named argument there are three children, not five.
  EXPECT_EQ(args->children[1]->kind, Kind::Array);
  EXPECT_EQ(args->children[2]->children.size(), 2u);
  auto let = xmath::syntax::parse("#let f(x, y: 1, ..rest) = x => y");
  ASSERT_TRUE(let.errors.empty());
  const Node* closure = let.root->children[0]->children[0];
  ASSERT_EQ(closure->kind, Kind::Closure);
  EXPECT_EQ(closure->text, "f");
  EXPECT_EQ(closure->children[0]->children.size(), 3u);
  EXPECT_EQ(closure->children[1]->kind, Kind::Closure);
}

TEST(ParseMemo, ReusesTheSharedItemsAndParsesTheSame) {
  xmath::syntax::ParseMemo memo;
  std::string prelude(xmath::math_prelude());
  // The two sources differ only in the last line, so everything before it can be reused from the
  // first parse.
  std::string first = "#set page(width: auto)\n" + prelude + "\n$x$";
  std::string second = "#set page(width: auto)\n" + prelude + "\n$frac(a, b)$";
  auto a = memo.parse(first);
  auto b = memo.parse(second);
  ASSERT_TRUE(a.errors.empty() && b.errors.empty());
  EXPECT_EQ(dump(b.root), parsed(second));
  // The prelude's definitions are the remembered nodes themselves.
  EXPECT_EQ(a.root->children[2], b.root->children[2]);
  EXPECT_NE(a.root->children.back(), b.root->children.back());
  EXPECT_EQ(b.extents.size(), b.root->children.size());
  // Nothing shared: a fresh parse.
  auto c = memo.parse("$y$");
  EXPECT_EQ(dump(c.root), parsed("$y$"));
}

TEST(ParseMemo, AnItemWhoseLookaheadChangedIsReadAgain) {
  xmath::syntax::ParseMemo memo;
  std::string filler(4000, 'x');
  // The text of the if item is the same in both sources, but what follows decides where it ends:
  // "elsewhere" leaves it at its block, while "else {2}" adds a branch. Reusing the old node
  // because its own characters match would lose that branch.
  std::string old_source = "#if true {1}\n/* c */ elsewhere " + filler;
  std::string new_source = "#if true {1}\n/* c */ else {2} " + filler;
  (void)memo.parse(old_source);
  auto tree = memo.parse(new_source);
  EXPECT_EQ(dump(tree.root), parsed(new_source));
  // Here the second binding's old text is a prefix of the new one, so its value has to grow from 2
  // to 2 + 3.
  std::string a = "#let x = 1\n#let y = 2\n" + filler;
  std::string b = "#let x = 1\n#let y = 2 + 3\n" + filler;
  (void)memo.parse(a);
  EXPECT_EQ(dump(memo.parse(b).root), parsed(b));
}

}  // namespace
