// The math layout's rules as numbers against the math font's own tables:
// fractions, scripts in plain and cramped styles, limits, stretched
// delimiters, radicals, accents, spacing, the style ladder, the letter
// variants, text runs, the prelude's arrays and the cancel stroke.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "xmath/tests/layout_support.h"

namespace xmath::tests {
namespace {

// Tolerance in points for rounding, since the expected values are computed along another path than
// the layout's.
constexpr double kEps = 1e-6;

// y grows downwards on the page, so the smallest y is the highest glyph. The list must not be
// empty, because the iterator is dereferenced unchecked.
PlacedGlyph topmost(const std::vector<PlacedGlyph>& glyphs) {
  return *std::min_element(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
}
PlacedGlyph bottommost(const std::vector<PlacedGlyph>& glyphs) {
  return *std::max_element(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
}
// Null when the shape is not a rectangle, so callers assert on the result before they use it.
const frame::Rect* rect_of(const PlacedShape& shape) { return std::get_if<frame::Rect>(&shape.shape.geometry); }

// Recomputes both shifts from the font's constants and the ink of the two letters, once in display
// style, where the parts keep size 10, and once in text style, where they shrink to 7. The two
// styles use separate sets of shift and gap constants.
TEST(FractionLayout, NumeratorAndDenominatorShiftAndTheRuleSitOnTheAxisByTheFontsConstants) {
  struct Case {
    const char* latex;
    double part_size;  // the numerator's and denominator's size
    hb_ot_math_constant_t shift_up, shift_down, num_gap, den_gap;
  };
  const Case cases[] {
      {"\\displaystyle\\frac{a}{b}", 10, HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_DISPLAY_STYLE_SHIFT_UP,
       HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_DISPLAY_STYLE_SHIFT_DOWN, HB_OT_MATH_CONSTANT_FRACTION_NUM_DISPLAY_STYLE_GAP_MIN,
       HB_OT_MATH_CONSTANT_FRACTION_DENOM_DISPLAY_STYLE_GAP_MIN},
      {"\\frac{a}{b}", 7, HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_SHIFT_UP,
       HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_SHIFT_DOWN, HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_GAP_MIN,
       HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_GAP_MIN},
  };
  for (const Case& c : cases) {
    Typeset t = typeset(c.latex);
    ASSERT_EQ(t.glyphs.size(), 2u) << c.latex;
    ASSERT_EQ(t.of_size(c.part_size).size(), 2u) << c.latex;
    const PlacedGlyph num = topmost(t.glyphs);
    const PlacedGlyph den = bottommost(t.glyphs);
    // Axis and rule thickness are taken at the fraction's own size of 10, even where its parts are
    // set at 7.
    const double axis = constant(HB_OT_MATH_CONSTANT_AXIS_HEIGHT);
    const double thickness = constant(HB_OT_MATH_CONSTANT_FRACTION_RULE_THICKNESS);
    // The numerator rises by the font's shift, or by more if its descent would otherwise come
    // closer than the minimum gap to the rule's upper edge, which lies at the axis plus half the
    // thickness.
    const double up = std::max(constant(c.shift_up), axis + thickness / 2 + constant(c.num_gap) + ink(num.id, num.size).second);
    // The mirror case below the rule. The axis is above the baseline, so its height is subtracted
    // from the distance the denominator has to drop.
    const double down =
        std::max(constant(c.shift_down), ink(den.id, den.size).first + constant(c.den_gap) + thickness / 2 - axis);
    EXPECT_NEAR(t.baseline() - num.y, up, kEps) << c.latex;
    EXPECT_NEAR(den.y - t.baseline(), down, kEps) << c.latex;
    ASSERT_EQ(t.shapes.size(), 1u) << c.latex;
    const frame::Rect* rule = rect_of(t.shapes.front());
    ASSERT_NE(rule, nullptr) << c.latex;
    // A rectangle is placed by its top-left corner, so the rule starts half its thickness above
    // the axis.
    EXPECT_NEAR(t.shapes.front().at.y, t.baseline() - axis - thickness / 2, kEps) << c.latex;
    EXPECT_NEAR(rule->height, thickness, kEps) << c.latex;
    // The rule spans the wider part and a tenth of an em on each side.
    EXPECT_NEAR(rule->width, std::max(num.advance, den.advance) + 2, kEps) << c.latex;
  }
}

// Looks up the base by glyph and the script by its size of 7, then checks the rise and the
// horizontal place. Under a root the cramped constant applies, in text and in display style alike.
TEST(ScriptLayout, ASuperscriptRisesByTheShiftOfItsStylePlainOrCramped) {
  struct Case {
    const char* latex;
    hb_ot_math_constant_t shift;
  };
  // The radicand, like a denominator, is cramped.
  for (const Case& c : {Case {"\\displaystyle x^2", HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP},
                        Case {"x^2", HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP},
                        Case {"\\sqrt{x^2}", HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP_CRAMPED},
                        Case {"\\displaystyle\\sqrt{x^2}", HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP_CRAMPED}}) {
    Typeset t = typeset(c.latex);
    const auto scripts = t.of_size(7);
    ASSERT_EQ(scripts.size(), 1u) << c.latex;
    const auto bases = t.with_id(glyph_of(U'𝑥'));
    ASSERT_EQ(bases.size(), 1u) << c.latex;
    const PlacedGlyph& base = bases.front();
    const PlacedGlyph& sup = scripts.front();
    // The script's ink must also keep a minimum height above the baseline, so a deep descent can
    // lift it beyond the plain shift.
    const double expected =
        std::max(constant(c.shift), ink(sup.id, 7).second + constant(HB_OT_MATH_CONSTANT_SUPERSCRIPT_BOTTOM_MIN));
    EXPECT_NEAR(base.y - sup.y, expected, kEps) << c.latex;
    // HarfBuzz answers in font units. With 1000 units to the em and a size of 10, dividing by 100
    // gives points.
    const double italics = hb_ot_math_get_glyph_italics_correction(math_font().hb_font(), base.id) / 100.0;
    EXPECT_NEAR(sup.x, base.x + base.advance + italics, kEps) << c.latex;
  }
  // Shows that the two constants differ; if they were equal, the cases above could not tell plain
  // from cramped.
  EXPECT_GT(constant(HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP), constant(HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP_CRAMPED));
}

TEST(ScriptLayout, ASubscriptWithASuperscriptKeepsTheFontsGapBetweenThem) {
  Typeset t = typeset("x_{y}^{y}");
  const auto scripts = t.of_size(7);
  ASSERT_EQ(scripts.size(), 2u);
  const PlacedGlyph sup = topmost(scripts);
  const PlacedGlyph sub = bottommost(scripts);
  // From the bottom of the superscript's ink to the top of the subscript's. y grows downwards, so
  // a descent is added and an ascent subtracted.
  const double gap = (sub.y - ink(sub.id, 7).first) - (sup.y + ink(sup.id, 7).second);
  // An inequality, because the ordinary shifts may already leave more room than the minimum.
  EXPECT_GE(gap, constant(HB_OT_MATH_CONSTANT_SUB_SUPERSCRIPT_GAP_MIN) - kEps);
  EXPECT_GE(sub.y - t.baseline(), constant(HB_OT_MATH_CONSTANT_SUBSCRIPT_SHIFT_DOWN) - kEps);
}

TEST(LimitsLayout, ASumTakesItsLimitsAboveAndBelowInDisplayAndBesideItInline) {
  {
    Typeset t = typeset("\\displaystyle\\sum_{i=1}^{n} i");
    // Index 1 is the next larger variant of the sum, the one display style picks; `at` throws if
    // the font lists fewer.
    const auto sums = t.with_id(variants(U'∑').at(1));
    ASSERT_EQ(sums.size(), 1u) << "the display size of the sum";
    const PlacedGlyph sum = sums.front();
    const auto [sum_ascent, sum_descent] = ink(sum.id);
    std::vector<PlacedGlyph> upper;
    std::vector<PlacedGlyph> lower;
    // Limits are told apart by whether their baseline lies above or below the sum's: one glyph for
    // n, three for i = 1.
    for (const PlacedGlyph& g : t.of_size(7)) (g.y < sum.y ? upper : lower).push_back(g);
    ASSERT_EQ(upper.size(), 1u);
    ASSERT_EQ(lower.size(), 3u);
    const PlacedGlyph n = upper.front();
    // Centred over the sum, the baseline lifted by the rise or the gap.
    EXPECT_NEAR(n.x + n.advance / 2, sum.x + sum.advance / 2, kEps);
    // The font gives a least baseline rise and a least gap, and the larger demand wins. The gap is
    // measured to the limit's ink, hence the descent.
    const double rise = std::max(constant(HB_OT_MATH_CONSTANT_UPPER_LIMIT_BASELINE_RISE_MIN),
                                 constant(HB_OT_MATH_CONSTANT_UPPER_LIMIT_GAP_MIN) + ink(n.id, 7).second);
    // The rise counts from the top of the sum's ink, not from its baseline.
    EXPECT_NEAR((sum.y - sum_ascent) - n.y, rise, kEps);
    double lower_ascent = 0;
    double left = 1e9;
    double right = -1e9;
    for (const PlacedGlyph& g : lower) {
      lower_ascent = std::max(lower_ascent, ink(g.id, 7).first);
      left = std::min(left, g.x);
      right = std::max(right, g.x + g.advance);
      EXPECT_NEAR(g.y, lower.front().y, kEps);
    }
    // Below the sum the tallest of the three glyphs decides, because the gap lies between the
    // sum's ink and the limit's top.
    const double drop = std::max(constant(HB_OT_MATH_CONSTANT_LOWER_LIMIT_BASELINE_DROP_MIN),
                                 constant(HB_OT_MATH_CONSTANT_LOWER_LIMIT_GAP_MIN) + lower_ascent);
    EXPECT_NEAR(lower.front().y - (sum.y + sum_descent), drop, kEps);
    // The lower limit is three glyphs wide, so what is centred is the span from the leftmost
    // origin to the rightmost advance.
    EXPECT_NEAR((left + right) / 2, sum.x + sum.advance / 2, kEps);
    // The display sum is centred on the axis.
    EXPECT_NEAR(((sum.y - sum_ascent) + (sum.y + sum_descent)) / 2, t.baseline() - constant(HB_OT_MATH_CONSTANT_AXIS_HEIGHT),
                kEps);
  }
  {
    // Without `\displaystyle` the formula is in text style: the sum keeps its ordinary glyph and
    // all four script glyphs stand to its right.
    Typeset t = typeset("\\sum_{i=1}^{n} i");
    const auto sums = t.with_id(glyph_of(U'∑'));
    ASSERT_EQ(sums.size(), 1u) << "the text size of the sum";
    const PlacedGlyph sum = sums.front();
    const auto scripts = t.of_size(7);
    ASSERT_EQ(scripts.size(), 4u);
    for (const PlacedGlyph& g : scripts) EXPECT_GE(g.x, sum.x + sum.advance - kEps);
    EXPECT_LT(topmost(scripts).y, t.baseline());
    EXPECT_GT(bottommost(scripts).y, t.baseline());
  }
}

TEST(LimitsLayout, ADisplayIntegralTakesItsScriptsBesideItsTopAndBottom) {
  Typeset t = typeset("\\displaystyle\\int_{0}^{1} x");
  const auto integrals = t.with_id(variants(U'∫').at(1));
  ASSERT_EQ(integrals.size(), 1u) << "the display size of the integral";
  const PlacedGlyph integral = integrals.front();
  const auto [ascent, descent] = ink(integral.id);
  const auto scripts = t.of_size(7);
  ASSERT_EQ(scripts.size(), 2u);
  const PlacedGlyph sup = topmost(scripts);
  const PlacedGlyph sub = bottommost(scripts);
  // Boxed like any large operator: the scripts hang from its top and
  // bottom rather than from the text's shifts.
  EXPECT_NEAR(integral.y - sup.y, ascent - constant(HB_OT_MATH_CONSTANT_SUPERSCRIPT_BASELINE_DROP_MAX), kEps);
  // The descent is positive below the baseline, so the subscript's baseline lies under the
  // integral's lowest ink by the font's drop.
  EXPECT_NEAR(sub.y - integral.y, descent + constant(HB_OT_MATH_CONSTANT_SUBSCRIPT_BASELINE_DROP_MIN), kEps);
  // The upper at its advance, the lower tucked in under its slant.
  const double italics = hb_ot_math_get_glyph_italics_correction(math_font().hb_font(), integral.id) / 100.0;
  EXPECT_NEAR(sup.x, integral.x + integral.advance, kEps);
  // The lower script moves left by the italics correction, while the upper one stays at the full
  // advance.
  EXPECT_NEAR(sub.x, integral.x + integral.advance - italics, kEps);
}

// Five rows are too tall for any ready-made parenthesis, so it has to be built from parts; two
// rows are served by a larger single glyph. Glyph ids tell the two apart.
TEST(DelimiterLayout, AParenthesisAroundATallMatrixIsAnAssemblyAndAroundAShortOneAVariant) {
  const auto parts = assembly(U'(');
  ASSERT_EQ(parts.size(), 3u);
  const auto sizes = variants(U'(');
  // Counts placed glyphs, not distinct parts, so a repeated extender adds to the sum.
  auto count_parts = [&](const Typeset& t) {
    std::size_t n = 0;
    for (std::uint16_t part : parts) n += t.with_id(part).size();
    return n;
  };
  {
    Typeset t = typeset("\\begin{pmatrix} a \\\\ b \\\\ c \\\\ d \\\\ e \\end{pmatrix}");
    // At least three, since a part of the assembly may be repeated to reach the height.
    EXPECT_GE(count_parts(t), 3u);
    for (std::uint16_t v : sizes) EXPECT_TRUE(t.with_id(v).empty()) << v;
    // The assembly covers the rows: from above the first to below the last.
    double top = 1e9;
    double bottom = -1e9;
    for (std::uint16_t part : parts)
      for (const PlacedGlyph& g : t.with_id(part)) {
        // The parts are separate glyphs with their own origins, so the extent of the whole is
        // gathered from the ink of each.
        top = std::min(top, g.y - ink(g.id).first);
        bottom = std::max(bottom, g.y + ink(g.id).second);
      }
    const PlacedGlyph a = t.with_id(glyph_of(U'𝑎')).front();
    const PlacedGlyph e = t.with_id(glyph_of(U'𝑒')).front();
    EXPECT_LT(top, a.y - ink(a.id).first);
    EXPECT_GT(bottom, e.y + ink(e.id).second);
  }
  {
    Typeset t = typeset("\\begin{pmatrix} a \\\\ b \\end{pmatrix}");
    EXPECT_EQ(count_parts(t), 0u);
    for (const char32_t paren : {U'(', U')'}) {
      const auto sized = variants(paren);
      std::size_t larger = 0;
      // Starts at 1 to pass over the first entry, the ordinary size, so just the enlarged glyphs
      // count.
      for (std::size_t i = 1; i < sized.size(); ++i) larger += t.with_id(sized[i]).size();
      EXPECT_EQ(larger, 1u) << "one of the larger variants";
    }
  }
}

// With the font's 70 and 50 percent, the sizes are 10 for x, 7 for y and 5 for z. The w is one
// level deeper still but stays at 5, which is why two glyphs have the smallest size.
TEST(StyleLadder, ScriptsShrinkByTheFontsPercentagesAndStopAtScriptScript) {
  Typeset t = typeset("x^{y^{z^{w}}}", 10);
  ASSERT_EQ(t.glyphs.size(), 4u);
  // `constant` returns percentages unscaled, hence the division by 100 and the factor 10 for the
  // formula's size.
  const double script = constant(HB_OT_MATH_CONSTANT_SCRIPT_PERCENT_SCALE_DOWN) / 100 * 10;
  const double script_script = constant(HB_OT_MATH_CONSTANT_SCRIPT_SCRIPT_PERCENT_SCALE_DOWN) / 100 * 10;
  EXPECT_EQ(t.of_size(10).size(), 1u);
  EXPECT_EQ(t.of_size(script).size(), 1u);
  EXPECT_EQ(t.of_size(script_script).size(), 2u);
}

TEST(Spacing, AtomsAreSpacedByTheirClassesAndScriptsDropTheSpacesMarkedSo) {
  struct Case {
    const char* latex;
    double size;
    // Between the glyphs' advance boxes, in mu (an 18th of the em).
    std::vector<double> gaps;
  };
  // The gaps scale with the size of the atoms: 4 mu around the plus at size 10 are 4 * 10 / 18,
  // about 2.22 points, and 5 mu around the equals sign about 2.78.
  const Case cases[] {
      {"a+b=c", 10, {4, 4, 5, 5}},
      {"-a", 10, {0}},                 // a binary atom first is ordinary
      {"a,b", 10, {0, 3}},             // punctuation: a thin space after
      {"x^{a+b=c}", 7, {0, 0, 0, 0}},  // script style: no medium or thick space
  };
  for (const Case& c : cases) {
    Typeset t = typeset(c.latex);
    auto glyphs = t.of_size(c.size);
    // The glyphs come in the order of the frame's items, so they are sorted by x before neighbours
    // are compared.
    std::sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    // n glyphs have n - 1 gaps; the assertion keeps the index i + 1 below within bounds.
    ASSERT_EQ(glyphs.size(), c.gaps.size() + 1) << c.latex;
    for (std::size_t i = 0; i < c.gaps.size(); ++i)
      EXPECT_NEAR(glyphs[i + 1].x - (glyphs[i].x + glyphs[i].advance), c.gaps[i] * c.size / 18, 1e-6)
          << c.latex << " gap " << i;
  }
}

TEST(Spacing, AnOperatorNameIsUprightTextAThinSpaceBeforeItsArgument) {
  Typeset t = typeset("\\sin x");
  ASSERT_EQ(t.glyphs.size(), 4u);
  // The name is set in the roman text face, while the x after it is found by its id in the math
  // face.
  EXPECT_EQ(t.glyphs[0].font->info().family, "Latin Modern Roman");
  const PlacedGlyph x = t.with_id(glyph_of(U'𝑥')).front();
  // Glyph 2 is the n of sin. The thin space of 3 mu at size 10 is about 1.67 points, measured from
  // the end of its advance.
  EXPECT_NEAR(x.x - t.glyphs[2].x - t.glyphs[2].advance, 3.0 * 10 / 18, 1e-6);
}

TEST(Alphanumerics, LettersTakeTheirMathAlphabetsGlyphs) {
  struct Case {
    const char* latex;
    char32_t shown;
  };
  // Some letters sit outside the regular run of their alphabet: Unicode has the italic h at
  // U+210E, and the double-struck R and script L among the letterlike symbols. A plain offset from
  // the letter would miss them.
  const Case cases[] {
      {"x", U'𝑥'},          {"\\mathrm{x}", U'x'},         {"\\mathbf{x}", U'𝐱'},      {"\\boldsymbol{x}", U'𝒙'},
      {"\\mathbb{R}", U'ℝ'}, {"\\mathcal{L}", U'ℒ'},        {"\\mathfrak{g}", U'𝔤'},    {"\\mathsf{A}", U'𝖠'},
      {"\\mathtt{a}", U'𝚊'}, {"\\alpha", U'𝛼'},             {"\\Gamma", U'Γ'},          {"\\boldsymbol{\\alpha}", U'𝜶'},
      {"\\mathbf{2}", U'𝟐'}, {"2", U'2'},                    {"h", U'ℎ'},               {"\\mathbb{1}", U'𝟙'},
  };
  for (const Case& c : cases) {
    Typeset t = typeset(c.latex);
    ASSERT_EQ(t.glyphs.size(), 1u) << c.latex;
    EXPECT_EQ(t.glyphs.front().id, glyph_of(c.shown)) << c.latex;
  }
}

TEST(RadicalLayout, TheDegreeSitsInScriptScriptStyleInTheSignsCrookAndTheRuleOnTop) {
  Typeset t = typeset("\\sqrt[3]{x}");
  // Script-script style is 50 percent, so the degree is the one glyph of size 5.
  const auto degrees = t.of_size(5);
  ASSERT_EQ(degrees.size(), 1u);
  // The page's left edge is x = 0, so the degree's position equals the kern before it.
  EXPECT_NEAR(degrees.front().x, constant(HB_OT_MATH_CONSTANT_RADICAL_KERN_BEFORE_DEGREE), kEps);
  ASSERT_EQ(t.shapes.size(), 1u);
  const frame::Rect* rule = rect_of(t.shapes.front());
  ASSERT_NE(rule, nullptr);
  EXPECT_NEAR(rule->height, constant(HB_OT_MATH_CONSTANT_RADICAL_RULE_THICKNESS), kEps);
  const PlacedGlyph x = t.with_id(glyph_of(U'𝑥')).front();
  // The rule starts where the radicand does and runs along it, a gap above it.
  EXPECT_NEAR(t.shapes.front().at.x, x.x, kEps);
  EXPECT_NEAR(rule->width, x.advance, kEps);
  // The rule's lower edge must clear the radicand's ink by at least the font's gap. It may be
  // higher, since the sign comes in given sizes and can exceed the height asked for.
  EXPECT_LE(t.shapes.front().at.y + rule->height,
            x.y - ink(x.id).first - constant(HB_OT_MATH_CONSTANT_RADICAL_VERTICAL_GAP) + kEps);
}

// One base that stays below the font's accent base height and one that exceeds it take the two
// branches of the raise.
TEST(AccentLayout, AnAccentSitsAtItsDesignHeightOverAShortBaseAndRisesOverATallOne) {
  const std::uint16_t hat = glyph_of(0x302);
  for (const char32_t letter : {U'𝑥', U'𝐴'}) {
    Typeset t = typeset(letter == U'𝑥' ? "\\hat{x}" : "\\hat{A}");
    const auto marks = t.with_id(hat);
    ASSERT_EQ(marks.size(), 1u);
    const PlacedGlyph base = t.with_id(glyph_of(letter)).front();
    // The mark is drawn for a base of the accent base height. A lower letter leaves it on the
    // letter's own baseline, and a taller one lifts it by the excess.
    const double raise =
        std::max(0.0, ink(base.id).first - constant(HB_OT_MATH_CONSTANT_ACCENT_BASE_HEIGHT));
    EXPECT_NEAR(base.y - marks.front().y, raise, kEps);
    const double base_attach = hb_ot_math_get_glyph_top_accent_attachment(math_font().hb_font(), base.id) / 100.0;
    const double mark_attach = hb_ot_math_get_glyph_top_accent_attachment(math_font().hb_font(), hat) / 100.0;
    // Each glyph has an attachment point of its own, and the two must coincide: the mark's x plus
    // its attachment equals the base's x plus the base's attachment.
    EXPECT_NEAR(marks.front().x - base.x, base_attach - mark_attach, kEps);
  }
}

// The six letters must come out as four glyphs, which shows that the text was shaped as one run
// and not letter by letter.
TEST(TextLayout, WordsAreShapedByHarfBuzzInTheRomanFace) {
  Typeset t = typeset("\\text{office}");
  ASSERT_FALSE(t.glyphs.empty());
  EXPECT_EQ(t.glyphs.front().font->info().family, "Latin Modern Roman");
  EXPECT_EQ(t.glyphs.size(), 4u) << "o, the ffi ligature, c, e";
}

TEST(ArrayLayout, ThePreludesArrayKeepsItsHalfEmGuttersAndFifthEmPadding) {
  Typeset t = typeset("\\begin{array}{cc} a & b \\\\ c & d \\end{array}");
  const PlacedGlyph a = t.with_id(glyph_of(U'𝑎')).front();
  const PlacedGlyph b = t.with_id(glyph_of(U'𝑏')).front();
  const PlacedGlyph c = t.with_id(glyph_of(U'𝑐')).front();
  const PlacedGlyph d = t.with_id(glyph_of(U'𝑑')).front();
  // Left-aligned columns half an em apart.
  EXPECT_NEAR(c.x, a.x, kEps);
  // The first column is as wide as the wider of a and c, and the 5 is half an em at size 10.
  EXPECT_NEAR(b.x - a.x, std::max(a.advance, c.advance) + 5, kEps);
  EXPECT_NEAR(d.x, b.x, kEps);
  // Rows half an em apart, between the first row's ink and the second's.
  const double first_descent = std::max(ink(a.id).second, ink(b.id).second);
  const double second_ascent = std::max(ink(c.id).first, ink(d.id).first);
  // Baseline to baseline: the first row's deepest descent, the gutter of 5 and the second row's
  // highest ascent. Rows are measured by ink and not by a fixed line height.
  EXPECT_NEAR(c.y - a.y, first_descent + 5 + second_ascent, kEps);
  // A fifth of an em above the first row: the page's top.
  EXPECT_NEAR(a.y - std::max(ink(a.id).first, ink(b.id).first), 2, kEps);
}

TEST(CancelLayout, ANegationIsAStrokeTwentyDegreesFromTheVertical) {
  Typeset t = typeset("a \\not\\sim b");
  ASSERT_EQ(t.shapes.size(), 1u);
  const auto* line = std::get_if<frame::Line>(&t.shapes.front().shape.geometry);
  ASSERT_NE(line, nullptr);
  // A line has no area to fill, so without a stroke the negation would not show.
  ASSERT_TRUE(t.shapes.front().shape.stroke.has_value());
  // The arguments are swapped against the usual atan2 so that the angle counts from the vertical,
  // and dy is negated because y grows downwards. A line with dx 0.342 and dy -0.940 leans right by
  // 20 degrees.
  EXPECT_NEAR(std::atan2(line->dx, -line->dy) * 180 / std::numbers::pi, 20, 1e-6);
}

}  // namespace
}  // namespace xmath::tests
