#pragma once
// The "Shadow UI" drawer panel: sized by its side and size (at most 80 % of
// the window), muted step 2, shadow level 5 of the active scheme. The top
// section's type is form.h's shadow_ui_drawer_title.

#include <cstdint>

#include "headless/components/drawer/drawer_content.h"
#include "loom/style/style.h"
#include "theme/theme.h"

namespace shadow_ui::components::drawer {

void fill_drawer_panel(loom::style::StyleRefinement& r, headless::components::popover::DrawerPlacement side,
                       std::uint8_t size, const theme::Theme& theme);
// Logs "viewport_size=" and replaces the kit's panel list.
void shadow_ui_drawer_content_styles(headless::components::drawer::DrawerState& drawer, std::uint8_t size,
                                     const theme::Theme& theme, loom::window::Window& window);

}  // namespace shadow_ui::components::drawer
