#include "xmath/convert/convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eval_support.h"
#include "xmath/convert/command_table.h"
#include "xmath/prelude.h"

namespace {

using xmath::testing::converted;

struct Case {
  const char* latex;
  const char* markup;
};

void expect_all(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(converted(c.latex), c.markup) << c.latex;
}

TEST(Convert, GreekAndSymbols) {
  expect_all({
      {"\\alpha + \\beta", "α + β"},
      {"\\epsilon \\varepsilon \\phi \\varphi", "ϵ ε ϕ φ"},
      {"\\Gamma \\Omega \\varGamma", "Γ Ω mxitalic(Γ)"},
      {"\\infty \\partial \\nabla \\hbar", "∞ ∂ ∇ ℏ"},
      {"a \\leq b \\neq c \\approx d", "a ≤ b ≠ c ≈ d"},
      {"A \\subseteq B \\cup C", "A ⊆ B ∪ C"},
      {"x \\to y \\Rightarrow z \\iff w", "x → y ⇒ z ⟺ w"},
      {"\\bot \\perp \\top", "class(\"normal\", ⊥) ⊥ ⊤"},
      {"f\\colon A \\to B", "f class(\"punctuation\", \\:) A → B"},
      {"\\ldots \\cdots \\vdots \\ddots", "… ⋯ ⋮ ⋱"},
      {"αβ ≤ γ", "α β ≤ γ"},
  });
}

TEST(Convert, FractionsAndBinomials) {
  expect_all({
      {"\\frac{a}{b}", "frac(a, b)"},
      {"\\frac12", "frac(1, 2)"},
      {"\\frac{a+b}{c}", "frac(a + b, c)"},
      {"\\dfrac{1}{2}", "mxdisplay(frac(1, 2))"},
      {"\\tfrac{1}{2}", "mxinline(frac(1, 2))"},
      {"\\cfrac{1}{1+x}", "mxdisplay(frac(1, 1 + x))"},
      {"\\binom{n}{k}", "binom(n, k)"},
      {"\\dbinom{n}{k} \\tbinom{n}{k}", "mxdisplay(binom(n, k)) mxinline(binom(n, k))"},
      {"{a \\over b}", "frac(a, b)"},
      {"{n \\choose k}", "binom(n, k)"},
      {"\\frac{}{x}", "frac(zws, x)"},
  });
}

TEST(Convert, Roots) {
  expect_all({
      {"\\sqrt{x}", "mxsqrt(x)"},
      {"\\sqrt2", "mxsqrt(2)"},
      {"\\sqrt[3]{x}", "mxsqrt(\\[3\\], x)"},
      {"\\sqrt[n+1]{x}", "mxsqrt(\\[n + 1\\], x)"},
      {"\\sqrt[]{x}", "mxsqrt(\\[\\], x)"},
      {"\\sqrt[\\sqrt[3]{2}]{x}", "mxsqrt(\\[mxsqrt(\\[3\\], 2)\\], x)"},
  });
}

TEST(Convert, Scripts) {
  expect_all({
      {"x^2", "x^2"},
      {"x_i^2", "x_i^2"},
      {"x^2_i", "x_i^2"},
      {"x^{10}", "x^10"},
      {"x_12", "x_1 2"},
      {"x^{-1}", "x^(- 1)"},
      {"x^{1.5}", "x^1.5"},
      {"a^{b^{c}}", "a^(b^c)"},
      {"x^\\alpha", "x^α"},
      {"x^\\frac12", "x^frac(1, 2)"},
      {"{a+b}^2", "textmath(a + b)^2"},
      {"{x}^2", "x^2"},
      {"{}^{14}C", "zws^14 C"},
      {"^2", "zws^2"},
      {"f'(x)", "f' \\( x \\)"},
      {"f''", "f''"},
      {"f'^2", "f'^2"},
      {"x^{}", "x^()"},
      {"x_{\\text{max}}", "x_\"max\""},
  });
}

TEST(Convert, LargeOperatorsAndLimits) {
  expect_all({
      {"\\sum_{i=1}^n i", "∑_(i = 1)^n i"},
      {"\\prod_i x_i", "∏_i x_i"},
      {"\\int_0^1 f", "∫_0^1 f"},
      {"\\oint \\iint \\iiint", "∮ ∬ ∭"},
      {"\\sum\\limits_i", "limits(∑)_i"},
      {"\\int\\nolimits_a^b", "scripts(∫)_a^b"},
      {"\\lim_{x\\to 0} x", "op(\"lim\", limits: #true)_(x → 0) x"},
      {"\\sin x \\log y", "op(\"sin\") x op(\"log\") y"},
      {"\\limsup_n a_n", "op(\"lim sup\", limits: #true)_n a_n"},
      {"\\max_{x} f", "op(\"max\", limits: #true)_x f"},
      {"\\operatorname{tr} A", "op(\"tr\") A"},
      {"\\operatorname*{argmax}_x", "op(\"argmax\", limits: #true)_x"},
      {"\\operatorname{arg\\,min}", "op(\"arg min\")"},
      {"\\mathop{lcm}", "op(l c m, limits: #true)"},
  });
}

TEST(Convert, Delimiters) {
  expect_all({
      {"(a)", "\\( a \\)"},
      {"[a, b]", "\\[ a \\, b \\]"},
      {"\\{x\\}", "\\{ x \\}"},
      {"\\left( x \\right)", "lr(\\( x \\))"},
      {"\\left[ x \\right]", "lr(\\[ x \\])"},
      {"\\left\\{ x \\right\\}", "lr(\\{ x \\})"},
      {"\\left. x \\right|", "lr(zws x |)"},
      {"\\left( x \\right.", "lr(\\( x zws)"},
      {"\\left< x \\right>", "lr(⟨ x ⟩)"},
      {"\\left\\langle x \\middle| y \\right\\rangle", "lr(⟨ x mid(|) y ⟩)"},
      {"\\left\\lfloor x \\right\\rfloor", "lr(⌊ x ⌋)"},
      {"\\left\\| v \\right\\|", "lr(‖ v ‖)"},
      {"\\left( \\right)", "lr(\\( \\))"},
      {"\\bigl( x \\bigr)", "class(\"opening\", lr(\\(, size: #1.2em)) x class(\"closing\", lr(\\), size: #1.2em))"},
      {"\\Big| \\bigg\\{ \\Bigg]", "lr(|, size: #1.8em) lr(\\{, size: #2.4em) lr(\\], size: #3em)"},
      {"\\bigm|", "class(\"relation\", lr(|, size: #1.2em))"},
      {"\\lvert x \\rvert", "class(\"opening\", |) x class(\"closing\", |)"},
      {"\\left(x\\right)^2", "lr(\\( x \\))^2"},
  });
}

TEST(Convert, Accents) {
  expect_all({
      {"\\hat{x} \\widehat{xy}", "hat(x) hat(x y)"},
      {"\\bar{x} \\vec{v} \\dot{x} \\ddot{x} \\dddot{x}", "bar(x) arrow(v) dot(x) ddot(x) dddot(x)"},
      {"\\tilde{a} \\widetilde{ab}", "tilde(a) tilde(a b)"},
      {"\\acute{e} \\grave{e} \\breve{u} \\check{c} \\mathring{a}", "acute(e) grave(e) breve(u) caron(c) circle(a)"},
      {"\\overline{z}", "overline(z)"},
      {"\\underline{x+y}", "underline(x + y)"},
      {"\\overrightarrow{AB} \\overleftarrow{AB}", "arrow(A B) accent(A B, ←)"},
  });
}

TEST(Convert, BracesAndStacking) {
  expect_all({
      {"\\overbrace{a+b}^{n}", "mxoverbrace(a + b)^n"},
      {"\\underbrace{1+\\cdots+1}_{n \\text{ times}}", "mxunderbrace(1 + ⋯ + 1)_(n \" times\")"},
      {"\\overbracket{x} \\underbracket{y}", "mxoverbracket(x) mxunderbracket(y)"},
      {"\\overset{!}{=}", "limits(=)^!"},
      {"\\underset{x}{\\arg\\max}", "limits(op(\"arg\") op(\"max\", limits: #true))_x"},
      {"\\stackrel{def}{=}", "limits(=)^(d e f)"},
      {"\\xrightarrow{f}", "limits(⟶)^f"},
      {"\\xleftarrow[a]{b}", "limits(⟵)_a^b"},
      {"\\substack{i<n \\\\ j<m}", "textmath(i < n \\ j < m)"},
  });
}

TEST(Convert, Alphabets) {
  expect_all({
      {"\\mathbf{v}", "mxbold(v)"},
      {"\\mathrm{d}x", "mxupright(d) x"},
      {"\\mathit{diff}", "mxitalic(d i f f)"},
      {"\\mathsf{A} \\mathtt{B} \\mathfrak{g}", "mxsans(A) mxmono(B) mxfrak(g)"},
      {"\\mathcal{O} \\mathscr{L}", "mxcal(O) mxcal(L)"},
      {"\\mathbb{R}", "bb(R)"},
      {"\\boldsymbol{\\beta} \\bm{x}", "mxboldsymbol(β) mxboldsymbol(x)"},
      {"{\\bf x} y", "mxbold(x) y"},
      {"{\\rm e}^x", "mxupright(e)^x"},
      {"\\mathbf{}", "mxbold(zws)"},
  });
}

TEST(Convert, Text) {
  expect_all({
      {"\\text{if } x", "\"if \" x"},
      {"\\text{a \"b\" \\\\c}", "\"a \\\"b\\\" c\""},
      {"\\text{if $x>0$ then}", "\"if \"textmath(x > 0)\" then\""},
      {"\\textbf{bold}", "mxbold(\"bold\")"},
      {"\\textit{it} \\emph{em}", "mxitalic(\"it\") mxitalic(\"em\")"},
      {"\\texttt{mono} \\textsf{sans}", "mxmono(\"mono\") mxsans(\"sans\")"},
      {"\\text{a \\textbf{b} c}", "\"a \"mxbold(\"b\")\" c\""},
      {"\\text{50\\% \\& \\$5}", "\"50% & $5\""},
      {"\\text{a -- b --- c}", "\"a – b — c\""},
      {"\\text{}", "\"\""},
      {"\\text{x}^2", "\"x\"^2"},
      {"\\text{a $b$}^2", "textmath(\"a \"textmath(b))^2"},
      {"\\text{\\alpha{}b}", "\"αb\""},
      {"\\mbox{word}", "\"word\""},
  });
}

TEST(Convert, Spacing) {
  expect_all({
      {"a\\,b\\:c\\;d", "a thin b med c thick d"},
      {"a\\!b", "a #h(-0.1667em) b"},
      {"a\\quad b\\qquad c", "a quad b wide c"},
      {"a\\ b~c", "a #h(0.3333em) b #h(0.3333em) c"},
      {"\\hspace{1cm}", "#h(28.3465pt)"},
      {"\\hspace*{2em}", "#h(2em)"},
      {"\\kern3pt \\mkern18mu x", "#h(3pt) #h(1em) x"},
      {"\\mspace{-9mu}", "#h(-0.5em)"},
      {"\\enspace", "#h(0.5em)"},
  });
}

TEST(Convert, NegationColourLabelTag) {
  expect_all({
      {"a \\not= b", "a mxnot(=) b"},
      {"a \\not\\in B", "a mxnot(∈) B"},
      {"a \\notin B", "a ∉ B"},
      {"\\color{red} x + y", "mxcolor(\"red\", x + y)"},
      {"a {\\color{blue} b} c", "a mxcolor(\"blue\", b) c"},
      {"\\textcolor{red}{x} y", "mxcolor(\"red\", x) y"},
      {"\\label{eq:1} E", "mxlabel(\"eq:1\") E"},
      {"E \\tag{1}", "E quad \"(\"\"1\"\")\""},
      {"E \\tag*{A}", "E quad \"A\""},
      {"x \\nonumber", "x"},
      {"\\displaystyle \\sum x", "mxdisplay(∑ x)"},
      {"\\textstyle a \\scriptstyle b", "mxinline(a mxscript(b))"},
      {"\\cancel{x} \\bcancel{y} \\xcancel{z}", "cancel(x) cancel(y, inverted: #true) cancel(z, cross: #true)"},
      {"\\boxed{42}", "box(42, stroke: #0.05em, inset: #0.25em)"},
      {"\\phantom{x}", "hide(x)"},
      {"x \\pmod{p}", "x quad \\( op(\"mod\") thin thin p \\)"},
      {"a \\bmod b", "a class(\"binary\", op(\"mod\")) b"},
      {"\\mathbin{\\#} \\mathrel{R}", "class(\"binary\", \\#) class(\"relation\", R)"},
      {"\\includegraphics[width=2cm]{plot.png}", "#image(\"plot.png\")"},
  });
}

TEST(Convert, Environments) {
  expect_all({
      {"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}", "pmatrix(a, b; c, d)"},
      {"\\begin{bmatrix} 1 \\\\ 2 \\\\ \\end{bmatrix}", "bmatrix(1; 2)"},
      {"\\begin{Bmatrix} x \\end{Bmatrix}", "Bmatrix(x)"},
      {"\\begin{vmatrix} a & b \\end{vmatrix} \\begin{Vmatrix} A \\end{Vmatrix}", "vmatrix(a, b) Vmatrix(A)"},
      {"\\begin{matrix} & 1 \\end{matrix}", "matrix(zws, 1)"},
      {"\\begin{smallmatrix} a \\end{smallmatrix}", "smallmatrix(a)"},
      {"\\begin{pmatrix}\\end{pmatrix}", "pmatrix()"},
      {"\\begin{array}{cc} 1 & 2 \\\\ 3 & 4 \\end{array}", "mxarray(\"cc\"; 1, 2; 3, 4)"},
      {"\\begin{array}{c|c} \\hline a & b \\end{array}", "mxarray(\"c|c\"; a, b)"},
      {"\\begin{array}{c}\\end{array}", "mxarray(\"c\")"},
      {"\\begin{cases} 1 & x > 0 \\\\ 0 & \\text{else} \\end{cases}", "cases(1 & x > 0, 0 & \"else\")"},
      {"\\begin{dcases} a \\end{dcases}", "mxdisplay(cases(a))"},
      {"\\begin{rcases} a \\end{rcases}", "cases(reverse: #true, a)"},
      {"\\begin{aligned} a &= b \\\\ &= c \\end{aligned}", "aligned(a & = b \\ & = c)"},
      {"\\begin{align*} x &= 1 \\\\[2pt] y &= 2 \\end{align*}", "aligned(x & = 1 \\ y & = 2)"},
      {"\\begin{gather} a \\\\ b \\end{gather}", "aligned(a \\ b)"},
      {"\\begin{alignat}{2} a &= b \\end{alignat}", "aligned(a & = b)"},
      {"\\begin{equation} E = mc^2 \\end{equation}", "aligned(E = m c^2)"},
      {"\\begin{pmatrix*}[r] -1 & 2 \\end{pmatrix*}", "pmatrix(- 1, 2)"},
      {"\\left[\\begin{matrix} a \\end{matrix}\\right]", "lr(\\[ matrix(a) \\])"},
  });
}

TEST(Convert, EscapesEveryMarkupCharacter) {
  expect_all({
      {"f(x) = [a, b]; c: d", "f \\( x \\) = \\[ a \\, b \\] \\; c \\: d"},
      {"a/b", "a \\/ b"},
      {"\\# \\$ \\& \\_ \\%", "\\# \\$ \\& \\_ %"},
      {"\\backslash \\{ \\}", "\\\\ \\{ \\}"},
      {"\"q\" @ `", "\\\" q \\\" \\@ \\`"},
      {"a<=b->c", "a < = b - > c"},
      {"x \\\\ y", "x \\ y"},
      {"x \\\\", "x"},
      {"a & b", "a & b"},
      {"1{,}000", "1 class(\"normal\", \\,) 000"},
      {"% a comment\nx", "x"},
      {"3.14 + 2.", "3.14 + 2 ."},
  });
}

struct ErrorCase {
  const char* latex;
  const char* error;
};

TEST(Convert, BadInputFailsWithTheCommandAndItsOffset) {
  std::vector<ErrorCase> cases {
      {"\\foo", "unknown command \\foo at offset 0"},
      {"x + \\unknownmacro{y}", "unknown command \\unknownmacro at offset 4"},
      {"{a", "unbalanced braces: { is not closed at offset 0"},
      {"a}", "unbalanced braces: } closes nothing at offset 1"},
      {"\\frac{a}{b", "unbalanced braces: { is not closed at offset 8"},
      {"x \\right)", "\\right without \\left at offset 2"},
      {"\\left( x", "\\left without \\right at offset 0"},
      {"\\middle|", "\\middle outside \\left and \\right at offset 0"},
      {"\\left x \\right)", "missing delimiter after \\left at offset 0"},
      {"\\frac{a}", "\\frac is missing an argument at offset 0"},
      {"x^", "^ is missing its script at offset 1"},
      {"x^1^2", "double superscript at offset 3"},
      {"x_1_2", "double subscript at offset 3"},
      {"\\begin{foo} \\end{foo}", "unknown environment foo at offset 0"},
      {"\\begin{pmatrix} a \\end{bmatrix}", "\\end{bmatrix} does not match \\begin{pmatrix} at offset 18"},
      {"\\begin{pmatrix} a", "\\begin{pmatrix} without \\end at offset 0"},
      {"a \\end{x}", "\\end without \\begin at offset 2"},
      {"$x$", "unexpected $ at offset 0"},
      {"#1", "unexpected # at offset 0"},
      {"\\text{a", "unbalanced braces: { is not closed at offset 5"},
      {"\\text{\\foo}", "unknown command \\foo at offset 6"},
      {"\\hspace{wide}", "invalid length for \\hspace at offset 0"},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(converted(c.latex), std::string("error: ") + c.error) << c.latex;
}

TEST(Convert, EmptyAndBlankFormulasConvertToNothing) {
  EXPECT_EQ(converted(""), "");
  EXPECT_EQ(converted("  \n\t "), "");
}

TEST(CommandTable, IsSortedAndEveryNameIsUnique) {
  auto commands = xmath::convert::commands();
  ASSERT_GT(commands.size(), 600u);
  for (std::size_t i = 1; i < commands.size(); ++i) EXPECT_LT(commands[i - 1].name, commands[i].name);
  EXPECT_EQ(xmath::convert::find_command("alpha")->markup, "α");
  EXPECT_EQ(xmath::convert::find_command("nope"), nullptr);
}

// Every prelude function a command's markup calls is defined there.
TEST(CommandTable, CallsOnlyDefinedPreludeFunctions) {
  std::string_view prelude = xmath::math_prelude();
  for (const auto& command : xmath::convert::commands()) {
    std::string_view markup = command.markup;
    for (std::size_t at = markup.find("mx"); at != std::string_view::npos; at = markup.find("mx", at + 1)) {
      std::size_t end = markup.find('(', at);
      std::string name(markup.substr(at, end - at));
      EXPECT_NE(prelude.find("#let " + name + "("), std::string_view::npos) << command.name << " calls " << name;
    }
  }
}

}  // namespace
