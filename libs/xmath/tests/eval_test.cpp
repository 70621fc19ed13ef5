#include "xmath/eval/eval.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eval_support.h"
#include "xmath/eval/content_debug.h"

namespace eval_test {

using xmath::testing::evaluate_source;
using xmath::testing::math_tree;

struct Case {
  const char* markup;
  const char* tree;
};

void expect_trees(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(math_tree(c.markup), c.tree) << c.markup;
}

// The document's whole body, or the errors.
std::string document(std::string source) {
  auto out = evaluate_source(std::move(source));
  if (!out.document) {
    std::string text = "error:";
    for (const auto& e : out.errors) text += " [" + e + "]";
    return text;
  }
  return xmath::eval::debug_form(out.document->body);
}

TEST(EvalMath, AtomsTakeTheirClasses) {
  expect_trees({
      {"x + 1", "(seq (ord \"x\") (bin \"+\") (ord \"1\"))"},
      {"a - b * c", "(seq (ord \"a\") (bin \"−\") (ord \"b\") (bin \"∗\") (ord \"c\"))"},
      {"\\( a \\)", "(seq (open \"(\") (ord \"a\") (close \")\"))"},
      {"a \\, b \\; c \\: d", "(seq (ord \"a\") (punct \",\") (ord \"b\") (punct \";\") (ord \"c\") (rel \":\") (ord \"d\"))"},
      {"3.14 x", "(seq (ord \"3.14\") (ord \"x\"))"},
      {"α ≤ β → γ", "(seq (ord \"α\") (rel \"≤\") (ord \"β\") (rel \"→\") (ord \"γ\"))"},
      {"∑ ∫ ⋃", "(seq (op \"∑\") (op \"∫\") (op \"⋃\"))"},
      {"n !", "(seq (ord \"n\") (close \"!\"))"},
      {"\\u{2211}", "(op \"∑\")"},
      {"\\-", "(bin \"-\")"},
      {"", "(seq)"},
  });
}

TEST(EvalMath, AttachmentsKnowWhereTheirLimitsGo) {
  expect_trees({
      {"x_1^2", "(attach (ord \"x\") t=(ord \"2\") b=(ord \"1\"))"},
      {"x_(i j)", "(attach (ord \"x\") b=(seq (ord \"i\") (ord \"j\")))"},
      {"f''", "(attach (ord \"f\") primes=2)"},
      {"f'^2", "(attach (ord \"f\") t=(ord \"2\") primes=1)"},
      {"∑_a^b", "(attach (op \"∑\") t=(ord \"b\") b=(ord \"a\") limits=display)"},
      {"∫_0^1", "(attach (op \"∫\") t=(ord \"1\") b=(ord \"0\"))"},
      {"limits(∫)_0", "(attach (op \"∫\") b=(ord \"0\") limits=always)"},
      {"limits(x, inline: #false)_0", "(attach (ord \"x\") b=(ord \"0\") limits=display)"},
      {"scripts(∑)_a", "(attach (op \"∑\") b=(ord \"a\"))"},
      {"op(\"lim\", limits: #true)_x", "(attach (op limits (text \"lim\")) b=(ord \"x\") limits=display)"},
      {"op(\"sin\")^2", "(attach (op (text \"sin\")) t=(ord \"2\"))"},
      {"class(\"large\", x)_a", "(attach (class op (ord \"x\")) b=(ord \"a\") limits=display)"},
      {"attach(x, tl: a, br: b)", "(attach (ord \"x\") tl=(ord \"a\") br=(ord \"b\"))"},
      {"x_a_b", "(attach (attach (ord \"x\") b=(ord \"a\")) b=(ord \"b\"))"},
      {"zws^14", "(attach (ord \"\\u{200b}\") t=(ord \"14\"))"},
      {"_2", "(attach (seq) b=(ord \"2\"))"},
  });
}

TEST(EvalMath, FractionsRootsAndDelimitedGroups) {
  expect_trees({
      {"a/b", "(frac (ord \"a\") (ord \"b\"))"},
      {"(a + b) / c", "(frac (seq (ord \"a\") (bin \"+\") (ord \"b\")) (ord \"c\"))"},
      {"a b/c", "(seq (ord \"a\") (frac (ord \"b\") (ord \"c\")))"},
      {"frac(a, b)", "(frac (ord \"a\") (ord \"b\"))"},
      {"binom(n, k)", "(binom (ord \"n\") (ord \"k\"))"},
      {"sqrt(x)", "(sqrt (ord \"x\"))"},
      {"root(3, x)", "(root (ord \"3\") (ord \"x\"))"},
      {"(a)", "(lr \"(\" (ord \"a\") \")\")"},
      {"[a) b", "(seq (open \"[\") (ord \"a\") (close \")\") (ord \"b\"))"},
      {"lr(\\( a \\))", "(lr \"(\" (ord \"a\") \")\")"},
      {"lr(zws a |)", "(lr \"\" (ord \"a\") \"|\")"},
      {"lr(⟨ a mid(|) b ⟩)", "(lr \"⟨\" (seq (ord \"a\") (mid \"|\") (ord \"b\")) \"⟩\")"},
      {"lr(\\(, size: #1.2em)", "(lr \"(\" (seq) \"\" size=1.2em)"},
      {"lr(a + b)", "(lr \"\" (seq (ord \"a\") (bin \"+\") (ord \"b\")) \"\")"},
      {"abs(x) norm(v) floor(y) ceil(z)",
       "(seq (lr \"|\" (ord \"x\") \"|\") (lr \"‖\" (ord \"v\") \"‖\") (lr \"⌊\" (ord \"y\") \"⌋\") (lr \"⌈\" (ord \"z\") \"⌉\"))"},
  });
}

TEST(EvalMath, AccentsLinesAndBraces) {
  expect_trees({
      {"hat(x)", "(accent \"\\u{302}\" (ord \"x\"))"},
      {"arrow(v) dddot(x)", "(seq (accent \"\\u{20d7}\" (ord \"v\")) (accent \"\\u{20db}\" (ord \"x\")))"},
      {"accent(x, ←)", "(accent \"\\u{20d6}\" (ord \"x\"))"},
      {"accent(x, \"^\")", "(accent \"\\u{302}\" (ord \"x\"))"},
      {"overline(a) underline(b)", "(seq (overline (ord \"a\")) (underline (ord \"b\")))"},
      {"underbrace(x, n)", "(underbrace (ord \"x\") (ord \"n\"))"},
      {"overbracket(x)", "(overbracket (ord \"x\"))"},
  });
}

TEST(EvalMath, MatricesCasesAndGrids) {
  expect_trees({
      {"mat(a, b; c, d)", "(mat \"(\" \")\" (row (ord \"a\") (ord \"b\")) (row (ord \"c\") (ord \"d\")))"},
      {"mat(1, 2)", "(mat \"(\" \")\" (row (ord \"1\") (ord \"2\")))"},
      {"mat(a; b, c)", "(mat \"(\" \")\" (row (ord \"a\") (seq)) (row (ord \"b\") (ord \"c\")))"},
      {"mat(delim: \"[\", x)", "(mat \"[\" \"]\" (row (ord \"x\")))"},
      {"mat(delim: #none, x)", "(mat \"\" \"\" (row (ord \"x\")))"},
      {"mat(delim: \"||\", x)", "(mat \"‖\" \"‖\" (row (ord \"x\")))"},
      {"mat(gap: #1em, x; y)", "(mat \"(\" \")\" row-gap=1em column-gap=1em (row (ord \"x\")) (row (ord \"y\")))"},
      {"vec(a, b)", "(mat \"(\" \")\" (row (ord \"a\")) (row (ord \"b\")))"},
      {"cases(a & b, c)", "(cases \"{\" (seq (ord \"a\") & (ord \"b\")) (ord \"c\"))"},
      {"cases(reverse: #true, a)", "(cases \"{\" reverse (ord \"a\"))"},
      {"#grid(columns: 2, [a], [b])",
       "(grid columns=2 column-gutter=0pt row-gutter=0pt align=left (text \"a\") (text \"b\"))"},
      {"#pad(x: 1pt, [a])", "(pad left=1pt right=1pt (text \"a\"))"},
  });
}

TEST(EvalMath, StylesClassesAndSpaces) {
  expect_trees({
      {"bold(x) upright(y) italic(z)",
       "(seq (style bold=true (ord \"x\")) (style italic=false (ord \"y\")) (style italic=true (ord \"z\")))"},
      {"bb(R) cal(A) frak(g) sans(s) mono(m) serif(t)",
       "(seq (style variant=bb (ord \"R\")) (style variant=cal (ord \"A\")) (style variant=frak (ord \"g\")) "
       "(style variant=sans (ord \"s\")) (style variant=mono (ord \"m\")) (style variant=serif (ord \"t\")))"},
      {"display(x) inline(x) script(x) sscript(x)",
       "(seq (style size=display (ord \"x\")) (style size=text (ord \"x\")) (style size=script (ord \"x\")) "
       "(style size=scriptscript (ord \"x\")))"},
      {"class(\"relation\", x) class(\"binary\", y)", "(seq (class rel (ord \"x\")) (class bin (ord \"y\")))"},
      {"cancel(x) cancel(y, angle: #20deg, cross: #true)", "(seq (cancel (ord \"x\")) (cancel (ord \"y\") angle=20deg cross))"},
      {"\"if \" x", "(seq (text \"if \") (ord \"x\"))"},
      {"thin med thick quad wide",
       "(seq (h 0.16666666666666666em) (h 0.2222222222222222em) (h 0.2777777777777778em) (h 1em) (h 2em))"},
      {"#h(-0.1667em) #h(1cm)", "(seq (h -0.1667em) (h 28.346456692913385pt))"},
      {"box(x, stroke: #1pt, inset: #2pt) hide(y)", "(seq (box stroke=1pt inset=2pt (ord \"x\")) (hide (ord \"y\")))"},
      {"a & b \\ c", "(seq (ord \"a\") & (ord \"b\") (br) (ord \"c\"))"},
      {"equation(x, block: #true)", "(equation block (ord \"x\"))"},
  });
}

// Each prelude definition, with the argument shapes its converter calls use.
TEST(EvalPrelude, EachDefinitionWithItsArgumentShapes) {
  expect_trees({
      {"mxsqrt(x)", "(sqrt (ord \"x\"))"},
      {"mxsqrt(\\[3\\], x)", "(root (ord \"3\") (ord \"x\"))"},
      {"mxsqrt(\\[n + 1\\], x)", "(root (seq (ord \"n\") (bin \"+\") (ord \"1\")) (ord \"x\"))"},
      {"mxsqrt(a, b, c)", "(seq)"},
      {"mxdisplay(a, b)", "(style size=display (seq (ord \"a\") (ord \"b\")))"},
      {"mxinline(a)", "(style size=text (ord \"a\"))"},
      {"mxscript(a)", "(style size=script (ord \"a\"))"},
      {"mxsscript(a)", "(style size=scriptscript (ord \"a\"))"},
      {"mxbold(x)", "(style bold=true (style italic=false (ord \"x\")))"},
      {"mxupright(x)", "(style italic=false (ord \"x\"))"},
      {"mxitalic(x)", "(style italic=true (ord \"x\"))"},
      {"mxsans(x)", "(style variant=sans (ord \"x\"))"},
      {"mxfrak(x)", "(style variant=frak (ord \"x\"))"},
      {"mxmono(x)", "(style variant=mono (ord \"x\"))"},
      {"mxcal(x)", "(style variant=cal (ord \"x\"))"},
      {"mxboldsymbol(β)", "(style bold=true (ord \"β\"))"},
      {"mxnot(=)", "(cancel (rel \"=\") angle=20deg)"},
      {"mxoverbrace(x)^n", "(attach (overbrace (ord \"x\")) t=(ord \"n\") limits=always)"},
      {"mxunderbrace(x)_n", "(attach (underbrace (ord \"x\")) b=(ord \"n\") limits=always)"},
      {"mxoverbracket(x)", "(limits (overbracket (ord \"x\")))"},
      {"mxunderbracket(x)", "(limits (underbracket (ord \"x\")))"},
      {"mxcolor(\"red\", x, y)", "(seq (ord \"x\") (ord \"y\"))"},
      {"a mxlabel(\"eq\") b", "(seq (ord \"a\") (ord \"b\"))"},
      {"mxarray(\"c\")", "(seq)"},
      {"mxarray(\"cc\"; a, b; c, d)",
       "(pad top=0.2em bottom=0.2em (grid columns=2 column-gutter=0.5em row-gutter=0.5em align=left "
       "(equation inline (ord \"a\")) (equation inline (ord \"b\")) (equation inline (ord \"c\")) (equation inline (ord \"d\"))))"},
      {"textmath(a + b)", "(seq (ord \"a\") (bin \"+\") (ord \"b\"))"},
      {"zws", "(ord \"\\u{200b}\")"},
      {"pmatrix(a)", "(mat \"(\" \")\" (row (ord \"a\")))"},
      {"bmatrix(a)", "(mat \"[\" \"]\" (row (ord \"a\")))"},
      {"Bmatrix(a)", "(mat \"{\" \"}\" (row (ord \"a\")))"},
      {"vmatrix(a)", "(mat \"|\" \"|\" (row (ord \"a\")))"},
      {"Vmatrix(a)", "(mat \"‖\" \"‖\" (row (ord \"a\")))"},
      {"matrix(a, b)", "(mat \"\" \"\" (row (ord \"a\") (ord \"b\")))"},
      {"smallmatrix(a)", "(mat \"\" \"\" (row (ord \"a\")))"},
      {"aligned(a & = b \\ c)", "(seq (ord \"a\") & (rel \"=\") (ord \"b\") (br) (ord \"c\"))"},
  });
}

TEST(EvalCode, ClosuresWithSinksDefaultsAndNamedArguments) {
  EXPECT_EQ(document("#let f(x) = x + 1\n#f(2)"), "(text \"3\")");
  EXPECT_EQ(document("#let f(a, b: 10, ..rest) = a + b + rest.pos().len()\n#f(1, 2, 3, b: 5)"), "(text \"8\")");
  EXPECT_EQ(document("#let f(..args) = args.named().at(\"k\")\n#f(k: \"v\")"), "(text \"v\")");
  EXPECT_EQ(document("#let f(first, ..mid, last) = last\n#f(1, 2, 3)"), "(text \"3\")");
  EXPECT_EQ(document("#let twice = x => x * 2\n#twice(21)"), "(text \"42\")");
  EXPECT_EQ(document("#let add(a, b) = a + b\n#let g = add\n#g(1, 1.5)"), "(text \"2.5\")");
  EXPECT_EQ(document("#let x = 1\n#let f() = x\n#let x = 2\n#f()"), "(text \"2\")");
}

TEST(EvalCode, ConditionalsBlocksAndLoops) {
  EXPECT_EQ(document("#if 1 < 2 [yes] else [no]"), "(text \"yes\")");
  EXPECT_EQ(document("#if false [a] else if true [b] else [c]"), "(text \"b\")");
  EXPECT_EQ(document("#if false [a]"), "(seq)");
  EXPECT_EQ(document("#{\n  let a = 2\n  let b = 3\n  a * b\n}"), "(text \"6\")");
  EXPECT_EQ(document("#for x in (1, 2, 3) [#x]"), "(seq (text \"1\") (text \"2\") (text \"3\"))");
  EXPECT_EQ(document("#(not true or (1 == 1 and 2 != 3))"), "(text \"true\")");
  EXPECT_EQ(document("#if not false and 2 >= 2 [ok]"), "(text \"ok\")");
}

TEST(EvalCode, ArraysArgumentsAndContent) {
  EXPECT_EQ(document("#let a = (1, 2, 3)\n#a.map(x => x * 2).at(-1)"), "(text \"6\")");
  EXPECT_EQ(document("#(1, 2, 3, 4).filter(x => x > 2).len()"), "(text \"2\")");
  EXPECT_EQ(document("#((1, 2), (3, (4,))).flatten().len()"), "(text \"4\")");
  EXPECT_EQ(document("#(\"a\", \"b\").join(\", \")"), "(text \"a, b\")");
  EXPECT_EQ(document("#().join()"), "(seq)");
  EXPECT_EQ(document("#(1, 2).contains(2) #(3 in (1, 2)) #(\"b\" in \"abc\")"),
            "(seq (text \"true\") _ (text \"false\") _ (text \"true\"))");
  EXPECT_EQ(document("#(1, 2, 3).slice(1).first()"), "(text \"2\")");
  EXPECT_EQ(document("#(a: 1, b: 2).at(\"b\")"), "(text \"2\")");
  EXPECT_EQ(document("#$\\[x\\]$.body.children.filter(c => c.has(\"text\") and c.text in (\"[\", \"]\")).len()"),
            "(text \"2\")");
  EXPECT_EQ(document("#([a] + [b])"), "(seq (text \"a\") (text \"b\"))");
  EXPECT_EQ(document("#(\"ab\" + \"cd\")"), "(text \"abcd\")");
}

TEST(EvalCode, LengthsAnglesAndColours) {
  EXPECT_EQ(document("#h(1em + 2pt)"), "(h 2pt+1em)");
  EXPECT_EQ(document("#h(2 * 0.5em) #h(1in / 2) #h(-3pt)"), "(seq (h 1em) _ (h 36pt) _ (h -3pt))");
  EXPECT_EQ(document("$cancel(x, angle: #(1.5707963267948966rad / 3))$"), "(equation inline (cancel (ord \"x\") angle=30deg))");
  EXPECT_EQ(document("#set text(fill: rgb(\"#abc\"))\nx"), "(text-style fill=#aabbccff (text \"x\"))");
  EXPECT_EQ(document("#set text(fill: rgb(255, 0, 0, 50%))\nx"), "(text-style fill=#ff000080 (text \"x\"))");
  EXPECT_EQ(document("#set text(fill: rgb(\"1a2b3c4d\"))\nx"), "(text-style fill=#1a2b3c4d (text \"x\"))");
  EXPECT_EQ(document("#rgb(\"#12\")"), "error: [color string has wrong length]");
  EXPECT_EQ(document("#rgb(\"#zzzzzz\")"), "error: [color string contains non-hexadecimal letters]");
  EXPECT_EQ(document("#h(1pt / 0)"), "error: [cannot divide by zero]");
}

TEST(EvalCode, SetRulesWrapWhatFollowsAndSetThePage) {
  auto out = evaluate_source("#set page(width: auto, height: auto, margin: 0pt)\n#set text(size: 16pt)\n$x$");
  ASSERT_TRUE(out.document);
  EXPECT_FALSE(out.document->page.width);
  EXPECT_FALSE(out.document->page.height);
  ASSERT_TRUE(out.document->page.margin);
  EXPECT_EQ(*out.document->page.margin, (xmath::eval::Length {0, 0}));
  EXPECT_EQ(xmath::eval::debug_form(out.document->body), "(text-style size=16pt (equation inline (ord \"x\")))");
  auto defaults = evaluate_source("x");
  ASSERT_TRUE(defaults.document);
  EXPECT_EQ(*defaults.document->page.width, (xmath::eval::Length {595.28, 0}));
  EXPECT_FALSE(defaults.document->page.margin);
  EXPECT_EQ(document("a\n#set text(size: 1em)\nb\n#set text(fill: rgb(\"#000\"))\nc"),
            "(seq (text \"a\") _ (text-style size=1em (seq (text \"b\") _ (text-style fill=#000000ff (text \"c\")))))");
  EXPECT_EQ(document("#{ set text(size: 2pt); [a] }"), "(text-style size=2pt (text \"a\"))");
  EXPECT_EQ(document("#[#set page(width: 1pt)]"), "error: [page configuration is not allowed inside of containers]");
  EXPECT_EQ(document("#set grid(columns: 2)"), "error: [only text and page can be set]");
  EXPECT_EQ(document("#set text(weight: 700)"), "error: [unexpected argument: weight]");
}

TEST(EvalErrors, ReadAsTheSystemWritesThem) {
  EXPECT_EQ(document("$foo$"), "error: [unknown variable: foo]");
  EXPECT_EQ(document("$frac(a)$"), "error: [missing argument: denom]");
  EXPECT_EQ(document("$frac(a, b, c)$"), "error: [unexpected argument]");
  EXPECT_EQ(document("$op(\"x\", size: #1)$"), "error: [unexpected argument: size]");
  EXPECT_EQ(document("$#h(\"x\")$"), "error: [expected length, found string]");
  EXPECT_EQ(document("$sqrt$"), "error: [expected content, found function]");
  EXPECT_EQ(document("$math.nothing(x)$"), "error: [module math does not contain `nothing`]");
  EXPECT_EQ(document("#(1, 2).nope()"), "error: [type array has no method `nope`]");
  EXPECT_EQ(document("#(1, 2).at(5)"), "error: [array index out of bounds (index: 5, len: 2)]");
  EXPECT_EQ(document("#(1 + \"a\")"), "error: [cannot add integer and string]");
  EXPECT_EQ(document("#(9223372036854775807 + 1)"), "error: [value is too large]");
  EXPECT_EQ(document("#let f(x) = f(x)\n#f(1)"), "error: [maximum function call depth exceeded]");
  EXPECT_EQ(document("#page()"), "error: [page can only be set, as in #set page(...)]");
  // Exact repeats are left out; distinct errors all come back, in order.
  EXPECT_EQ(document("$foo + foo + baz$"), "error: [unknown variable: foo] [unknown variable: baz]");
}

TEST(EvalErrors, AFileOtherThanTheMainOneIsNotFound) {
  EXPECT_EQ(document("#read(\"other.typ\")"), "error: [file not found (searched at /other.typ)]");
  EXPECT_EQ(document("#image(\"../../etc/passwd\")"), "error: [file not found (searched at /etc/passwd)]");
  EXPECT_EQ(document("$#image(\"a.png\") #image(\"/b/c.png\")$"),
            "error: [file not found (searched at /a.png)] [file not found (searched at /b/c.png)]");
  EXPECT_EQ(document("#read(\"main.typ\").len()"), "(text \"23\")");
  EXPECT_EQ(document("#image(\"./main.typ\")"), "error: [failed to decode image]");
}

TEST(EvalErrors, SyntaxErrorsStopBeforeEvaluation) {
  EXPECT_EQ(document("$x"), "error: [unclosed equation]");
  EXPECT_EQ(document("#let"), "error: [expected identifier after let]");
  EXPECT_EQ(document("#(1, 2"), "error: [unclosed delimiter]");
  EXPECT_EQ(document("#\"abc"), "error: [unclosed string]");
  EXPECT_EQ(document("# x"), "error: [expected expression after #]");
  EXPECT_EQ(document("#show x"), "error: [unsupported keyword: show]");
  EXPECT_EQ(document("$frac(a$"), "error: [unclosed delimiter]");
  EXPECT_EQ(document("#5qq"), "error: [invalid number suffix: qq]");
  EXPECT_EQ(document("$\\u{d800}$"), "error: [invalid unicode escape]");
}

}  // namespace eval_test
