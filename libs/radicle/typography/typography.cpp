/*
 * Turns theme scales into text refinements for inline code and links. Each function picks an
 * accent scale from a colour and role, then sets only the fields it owns, so unset ones leave the
 * surrounding text's style in place.
 */
#include "radicle/typography/typography.h"

#include "headless/components/kit_style.h"

namespace radicle::typography {

namespace ks = headless::components::kit_style;

loom::style::TextStyleRefinement radicle_code_style(CodeVariant variant, theme::ColorRole role, theme::ScaleColor color,
                                                    const theme::Theme& t) {
  const auto& accent = theme::scale_for_color(t.scales, color, role);
  loom::style::TextStyleRefinement r;
  switch (variant) {
    case CodeVariant::Solid:
      r.color = accent.contrast;
      r.background_color = accent.alpha_step(9);
      break;
    case CodeVariant::Soft:
      r.color = accent.alpha_step(11);
      r.background_color = accent.alpha_step(3);
      break;
    // Same text colour as Soft, but the background stays unset rather than transparent.
    case CodeVariant::Outline: r.color = accent.alpha_step(11); break;
    default: break;
  }
  return r;
}

loom::style::TextStyleRefinement radicle_link_style(const Link& link, const theme::Theme& t) {
  const auto& accent = theme::scale_for_color(t.scales, link.color, link.role);
  const auto& gray = theme::gray_scale(t.scales);
  loom::style::TextStyleRefinement r;
  r.color = accent.alpha_step(11);
  // The blend folds both translucent steps into the single colour an underline can hold.
  r.underline = loom::style::UnderlineStyle {
    loom::geometry::px(1), color::Hsla::blend(accent.alpha_step(5), gray.alpha_step(6)), false };
  return r;
}

}  // namespace radicle::typography
