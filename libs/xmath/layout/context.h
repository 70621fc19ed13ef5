#pragma once
// The state of one document's math layout: the fonts it sets in, the style
// in effect (TeX's ladder of display, text, script and script-script sizes,
// cramped or not, the letter variant), and the glyph work every construct
// shares: finding a character's glyph, its metrics, its stretched forms.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "xmath/eval/content.h"
#include "xmath/frame/frame.h"
#include "xmath/layout/fragment.h"
#include "xstd/result.h"

namespace xmath::eval {
class World;
}
namespace xmath::font {
class Font;
}

namespace xmath::layout {

struct Style {
  eval::MathSize size { eval::MathSize::Text };
  bool cramped { false };
  eval::MathVariant variant { eval::MathVariant::Serif };
  bool bold { false };
  // Unset: letters are italic, digits and the rest upright.
  std::optional<bool> italic;
  // The text size the formula is set at, points.
  double text_size { 11 };
  frame::Solid fill;

  Style with_size(eval::MathSize s) const;
  Style cramped_style() const;
  // Superscripts and upper limits: one size smaller.
  Style for_superscript() const;
  // Subscripts and lower limits: one size smaller, cramped.
  Style for_subscript() const;
  Style for_numerator() const;
  Style for_denominator() const;
};

// The MATH table's constants the layout reads (HarfBuzz's numbering).
enum class Constant : int {
  ScriptPercentScaleDown = 0,
  ScriptScriptPercentScaleDown = 1,
  DelimitedSubFormulaMinHeight = 2,
  DisplayOperatorMinHeight = 3,
  AxisHeight = 5,
  AccentBaseHeight = 6,
  SubscriptShiftDown = 8,
  SubscriptTopMax = 9,
  SubscriptBaselineDropMin = 10,
  SuperscriptShiftUp = 11,
  SuperscriptShiftUpCramped = 12,
  SuperscriptBottomMin = 13,
  SuperscriptBaselineDropMax = 14,
  SubSuperscriptGapMin = 15,
  SuperscriptBottomMaxWithSubscript = 16,
  SpaceAfterScript = 17,
  UpperLimitGapMin = 18,
  UpperLimitBaselineRiseMin = 19,
  LowerLimitGapMin = 20,
  LowerLimitBaselineDropMin = 21,
  StackTopShiftUp = 22,
  StackTopDisplayStyleShiftUp = 23,
  StackBottomShiftDown = 24,
  StackBottomDisplayStyleShiftDown = 25,
  StackGapMin = 26,
  StackDisplayStyleGapMin = 27,
  FractionNumeratorShiftUp = 32,
  FractionNumeratorDisplayStyleShiftUp = 33,
  FractionDenominatorShiftDown = 34,
  FractionDenominatorDisplayStyleShiftDown = 35,
  FractionNumeratorGapMin = 36,
  FractionNumDisplayStyleGapMin = 37,
  FractionRuleThickness = 38,
  FractionDenominatorGapMin = 39,
  FractionDenomDisplayStyleGapMin = 40,
  OverbarVerticalGap = 43,
  OverbarRuleThickness = 44,
  OverbarExtraAscender = 45,
  UnderbarVerticalGap = 46,
  UnderbarRuleThickness = 47,
  UnderbarExtraDescender = 48,
  RadicalVerticalGap = 49,
  RadicalDisplayStyleVerticalGap = 50,
  RadicalRuleThickness = 51,
  RadicalExtraAscender = 52,
  RadicalKernBeforeDegree = 53,
  RadicalKernAfterDegree = 54,
  RadicalDegreeBottomRaisePercent = 55,
};

// The corners of a glyph's math kerns.
enum class Corner : int { TopRight = 0, TopLeft = 1, BottomRight = 2, BottomLeft = 3 };

// Which way a glyph stretches.
enum class Axis : std::uint8_t { Vertical, Horizontal };

class Context {
 public:
  // Fails without a face that has a MATH table.
  static xstd::Result<Context> make(const eval::World& world);

  const std::shared_ptr<const font::Font>& math_font() const { return m_math; }

  // The font size of `style`: the text size, scaled down in scripts by the
  // font's percentages.
  double font_size(const Style& style) const;
  // A length of the MATH table at the style's font size, points.
  double constant(Constant c, const Style& style) const;
  // A constant as the table holds it (the percentages).
  double raw_constant(Constant c) const;
  // One em of the style's font size.
  double em(const Style& style) const { return font_size(style); }
  double resolve(const eval::Length& length, const Style& style) const {
    return length.pt + length.em * em(style);
  }

  // The glyph of `c` in the math font, else in the first face that has
  // it, else the math font's missing glyph. Script styles take the
  // font's script alternates.
  Fragment glyph(char32_t c, const Style& style, Class cls) const;
  // The fragment of one glyph of `font` (no character behind it).
  Fragment glyph_by_id(const std::shared_ptr<const font::Font>& font, std::uint16_t id, double size,
                       const frame::Solid& fill, eval::MathSize style_size) const;
  // The kern of a glyph fragment's corner at `height` above its baseline;
  // 0 for anything else.
  double kern(const Fragment& fragment, Corner corner, double height) const;

  // A glyph fragment grown along `axis` to at least `target` less
  // `short_fall`: the first of the font's variants that is long enough,
  // else its assembly, else the longest variant. Anything else comes back
  // as it was.
  Fragment stretch(const Fragment& fragment, Axis axis, double target, double short_fall) const;

  // Text shaped by HarfBuzz: in the math font's companion text face for
  // words inside formulas, in `family` when given. Characters the face
  // lacks take the first face that has them.
  Fragment text(std::string_view text, const Style& style, std::string_view family = {}) const;

 private:
  Context() = default;
  const eval::World* m_world { nullptr };
  std::shared_ptr<const font::Font> m_math;
  double m_script_scale { 0.7 };
  double m_script_script_scale { 0.5 };
};

}  // namespace xmath::layout
