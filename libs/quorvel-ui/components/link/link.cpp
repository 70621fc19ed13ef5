/*
 * Picks a link's text style from the Theme global at each call: a missing role falls back to
 * Primary, then the kit in force builds the style from that role.
 */
#include "quorvel-ui/components/link/link.h"

#include "quorvel-ui/components/kit.h"
#include "radicle/typography/typography.h"
#include "shadow-ui/typography/typography.h"

namespace quorvel_ui::components::link {

loom::style::TextStyleRefinement render(std::optional<theme::ColorRole> role, loom::app::App& app) {
  const theme::Theme& t = app.global<theme::Theme>();
  const theme::ColorRole r = role.value_or(theme::ColorRole::Primary);
  if (shadow_ui_kit(t)) return shadow_ui::typography::shadow_ui_link({{}, r}, t);
  return radicle::typography::radicle_link_style({theme::ScaleColor::ByRole, r}, t);
}

}  // namespace quorvel_ui::components::link
