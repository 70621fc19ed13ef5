/*
 * Takes the text and underline colours from the link's role and the theme's muted scale. Fields
 * left unset, such as font size and background, stay with the surrounding text.
 */
#include "shadow-ui/typography/typography.h"

#include "headless/components/kit_style.h"

namespace shadow_ui::typography {

namespace ks = headless::components::kit_style;

loom::style::TextStyleRefinement shadow_ui_link(const Link& link, const theme::Theme& t) {
  const auto& s = t.polychromy();
  const auto& role = theme::Theme::scheme_role_colors(s, link.role);
  loom::style::TextStyleRefinement r;
  r.color = role.alpha_step(11);
  r.underline = loom::style::UnderlineStyle {
    loom::geometry::px(1), color::Hsla::blend(role.alpha_step(5), s.muted_scale.alpha_step(6)), false };
  return r;
}

}  // namespace shadow_ui::typography
