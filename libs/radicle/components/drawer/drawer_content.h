#pragma once
// The "Radicle" drawer: the panel sized by its side and size (at most 80 %
// of the window), the panel background, shadow level 5, square corners;
// and the title of its top section.

#include <cstdint>

#include "headless/components/drawer/drawer_content.h"
#include "loom/style/style.h"
#include "headless/components/kit_content.h"
#include "theme/theme.h"

namespace radicle::components::drawer {

// Size bytes beyond 4 read as 4.
void fill_drawer_panel(loom::style::StyleRefinement& r, headless::components::popover::DrawerPlacement side,
                       std::uint8_t size, const theme::Theme& theme);
// Replaces the kit's panel list for the drawer's own side.
void radicle_drawer_content_styles(headless::components::drawer::DrawerState& drawer, std::uint8_t size,
                                   const theme::Theme& theme);
// The top section: the headless padding, then font 5 / line height 5,
// weight 700, gray step 12.
loom::style::StyleRefinement radicle_drawer_top_section(loom::style::StyleRefinement r, std::uint8_t size,
                                                        const theme::Theme& theme);

// The kit's drawer entity: its size byte and the headless content it
// dresses at each render (the side is the headless drawer's).
struct DrawerContent : headless::components::KitPopoverContent<DrawerContent, headless::components::drawer::DrawerContent> {
  static void dress(headless::components::drawer::DrawerContent& c, std::uint8_t size, const theme::Theme& theme) {
    radicle_drawer_content_styles(*headless::components::drawer::drawer_content_state_mut(c), size, theme);
  }
};

}  // namespace radicle::components::drawer
