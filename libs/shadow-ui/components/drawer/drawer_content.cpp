/*
 * Styles the drawer's panel from its placement, a size and the active scheme. The viewport size is
 * read for the log alone and does not enter the style here.
 */
#include "shadow-ui/components/drawer/drawer_content.h"

#include <algorithm>

#include "headless/components/kit_style.h"
#include "headless/style_steps.h"
#include "loom/window/window.h"
#include "xlog/xlog.h"

namespace shadow_ui::components::drawer {

namespace {
namespace ks = headless::components::kit_style;
using loom::style::StyleRefinement;
constexpr const char* kTarget = "shadow_ui::components::drawer::drawer_content::drawer_content";
}  // namespace

void fill_drawer_panel(StyleRefinement& r, headless::components::popover::DrawerPlacement side, std::uint8_t size,
                       const theme::Theme& t) {
  // Sizes above 4 read as 4, so 9 gives the same panel as 4.
  r = headless::drawer_content_size_style(std::move(r), static_cast<std::uint8_t>(side), std::min<std::uint8_t>(size, 4));
  r.background = ks::solid(t.polychromy().muted_scale.step(2));
  // The index counts from zero, so 4 is the fifth level; starting from an empty list drops shadows
  // the refinement already had.
  r.box_shadow = ks::with_level({}, theme::Theme::shadows_from_scale(t.polychromy())[4]);
}

void shadow_ui_drawer_content_styles(headless::components::drawer::DrawerState& drawer, std::uint8_t size,
                                     const theme::Theme& t, loom::window::Window& window) {
  const auto viewport = window.viewport_size();
  XLOG_DEBUG(kTarget, "viewport_size={}x{}", viewport.width.value, viewport.height.value);
  const auto side = drawer.placement;
  // Replacing instead of appending keeps repeated calls from piling up panel styles.
  ks::replace_modifiers(drawer.content_style, ks::refining_in_place([&](StyleRefinement& r) { fill_drawer_panel(r, side, size, t); }));
}

}  // namespace shadow_ui::components::drawer
