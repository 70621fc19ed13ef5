/*
 * Styles a drawer's panel and the top section inside it. The panel's dimensions and the section's
 * padding come from shared headless helpers, with colours and shadow added from the Theme, and the
 * title's text is borrowed from the dialog so both read alike.
 */
#include "radicle/components/drawer/drawer_content.h"

#include <algorithm>

#include "headless/components/kit_style.h"
#include "headless/style_steps.h"
#include "radicle/components/dialog/dialog_content.h"

namespace radicle::components::drawer {

namespace {
namespace ks = headless::components::kit_style;
using loom::style::StyleRefinement;
}  // namespace

void fill_drawer_panel(StyleRefinement& r, headless::components::popover::DrawerPlacement side, std::uint8_t size,
                       const theme::Theme& t) {
  // The helper takes the side as a plain byte, and sizes such as 9 are cut to 4 first.
  r = headless::drawer_content_size_style(std::move(r), static_cast<std::uint8_t>(side), std::min<std::uint8_t>(size, 4));
  r.background = ks::solid(theme::Theme::panel_background(t.scales));
  r.box_shadow = ks::with_level({}, theme::Theme::overlay_shadows(t.scales)[4]);
}

void radicle_drawer_content_styles(headless::components::drawer::DrawerState& drawer, std::uint8_t size,
                                   const theme::Theme& t) {
  // Read from the drawer at each dressing, so a changed placement shows at the next one.
  const auto side = drawer.placement;
  ks::replace_modifiers(drawer.content_style, ks::refining_in_place([&](StyleRefinement& r) { fill_drawer_panel(r, side, size, t); }));
}

StyleRefinement radicle_drawer_top_section(StyleRefinement r, std::uint8_t size, const theme::Theme& t) {
  r = headless::drawer_top_section_padding_style(std::move(r), std::min<std::uint8_t>(size, 4), t.space);
  // The dialog title's text without its margin.
  const StyleRefinement title = dialog::radicle_dialog_top_section({}, t);
  // Merging only the text part leaves the section's padding untouched.
  r.text.refine(title.text);
  return r;
}

}  // namespace radicle::components::drawer
