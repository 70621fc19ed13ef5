/*
 * Builds small Typography descriptions for headings and block quotes and writes them into a style
 * refinement with Theme values. Unset bytes leave their style fields untouched, so the box
 * inherits them. Block quote measures are clamped with a maximum and minimum that order floats by
 * their bits.
 */
#include "radicle/components/rich_text/rich_text_component.h"

#include <array>
#include <bit>
#include <cstdint>

#include "headless/components/kit_style.h"

namespace radicle::components::rich_text {

namespace {
namespace ks = headless::components::kit_style;
using headless::components::rich_text::rich_text::HeadingLevel;

// The float's bits as an integer that orders like the floats' total order.
std::int32_t total_key(float v) {
  // A negative float's bits grow with its magnitude, so its lower 31 bits are flipped to reverse
  // that order. For example -0.0 becomes -1 and +0.0 stays 0, which puts -0.0 just below +0.0.
  const auto bits = std::bit_cast<std::int32_t>(v);
  return bits < 0 ? bits ^ 0x7fffffff : bits;
}

// Light, Regular, Medium, Bold as indices of the Theme's weight table.
constexpr std::array<std::size_t, 4> kWeightIndex { 0, 1, 2, 4 };

}  // namespace

float total_max(float a, float b) { return total_key(a) < total_key(b) ? b : a; }
float total_min(float a, float b) { return total_key(b) < total_key(a) ? b : a; }

Typography radicle_heading_typography(HeadingLevel level) {
  Typography t;
  t.kind = TypographyKind::Heading;
  t.weight = TypographyWeight::Bold;
  switch (level) {
    case HeadingLevel::H1:
    case HeadingLevel::H2: t.size = 4; break;
    case HeadingLevel::H3:
    case HeadingLevel::H4: t.size = 3; break;
    default: t.size = 2; break;
  }
  return t;
}

Typography radicle_blockquote_typography() {
  Typography t;
  t.kind = TypographyKind::Blockquote;
  return t;
}

void radicle_typography_style(loom::style::StyleRefinement& r, const Typography& typography, float font_size,
                              const theme::Theme& t) {
  const auto& accent = theme::scale_for_color(t.scales, typography.color, theme::ColorRole::Primary);
  r.text.color = accent.alpha_step(11);
  if (typography.wrap == kWrapNormal) r.text.white_space = loom::style::WhiteSpace::Normal;
  if (typography.wrap == kWrapNowrap) r.text.white_space = loom::style::WhiteSpace::Nowrap;
  const auto weight = static_cast<std::size_t>(typography.weight);
  // Unset is 4, one past the table, so it fails this test and the weight stays inherited; Bold is
  // 3 and reads font_weights[4].
  if (weight < kWeightIndex.size()) {
    r.text.font_weight = loom::style::FontWeight { static_cast<float>(t.font_weights[kWeightIndex[weight]]) };
  }
  if (typography.size < t.font_sizes.size()) {
    // The parameter is overwritten on purpose: the block quote measures below must follow the size
    // actually set, not the caller's.
    font_size = t.font_sizes[typography.size];
    r.text.font_size = ks::px_absolute(font_size);
    r.text.line_height = ks::px_definite(t.line_heights[typography.size]);
  }
  if (typography.kind == TypographyKind::Blockquote) {
    r.border_widths.left = ks::px_absolute(total_max(t.space[0], 0.25f * font_size));
    r.border_color = accent.alpha_step(6);
    // The lower bound is applied first, then the upper one. At 24 px, half the size is 12, which
    // is used if it lies between space[2] and space[4].
    r.padding.left = ks::px_definite(total_min(t.space[4], total_max(t.space[2], 0.5f * font_size)));
  }
}

}  // namespace radicle::components::rich_text
