#pragma once
// DrawerContent: a modal panel against one window edge (anchor type
// Drawer): a scrolling panel with an optional header, behind it a 30 %
// black backdrop; it slides in 2 rem from beyond its edge while fading in
// (0.15 s), and out the same way, reporting DismissCompleted once faded
// out. Tab and Shift-Tab stay among the tab stops inside it.
// "drawer_content::Cancel" in the key context "DrawerContent" closes it
// (bound to escape by default).

#include <functional>
#include <span>
#include <memory>
#include <vector>

#include "headless/components/dialog/modal_motion.h"
#include "headless/components/popover/popover_anchor.h"
#include "headless/components/shared_cell.h"
#include "loom/components/div.h"
#include "loom/style/style_modifiers.h"

namespace headless::components::drawer {

struct DrawerState;
using DrawerStateRc = SharedCellRc<DrawerState>;
using SectionsCallback = std::shared_ptr<const std::function<std::vector<loom::components::Div>(
    const DrawerStateRc&, loom::window::Window&, loom::app::App&)>>;
using HeaderBuilder = std::shared_ptr<
    const std::function<loom::element::AnyElement(const DrawerStateRc&, loom::window::Window&, loom::app::App&)>>;

struct DrawerState {
  loom::style::StyleModifiers content_style;
  SectionsCallback sections;
  // Kept and released with the state.
  std::shared_ptr<const void> third_callback;
  HeaderBuilder header;
  // Copied into the placement record every frame.
  popover::DrawerPlacement placement { popover::DrawerPlacement::Right };
};

struct DrawerContent {
  DrawerStateRc drawer;
  popover::PopoverContentStateRc popover;
  loom::subscription::Subscription forwarding;
  loom::entity::WeakEntity<DrawerContent> self;
  std::optional<loom::entity::Entity<motion::MotionValue>> motion_value;

  static loom::entity::Entity<DrawerContent> new_entity(DrawerStateRc drawer, popover::PopoverContentStateRc popover,
                                                        loom::app::App& app);
  const popover::PopoverContentStateRc& popover_content_state() const { return popover; }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
  float progress(loom::app::App& app) const;
};

SharedCell<DrawerState>::Borrow drawer_content_state_mut(DrawerContent& content);

namespace drawer_content_like {
void cancel(const loom::entity::WeakEntity<DrawerContent>& content, loom::app::App& app);
}

// The layout of one entry of a drawer form: flex; with `with_gap` a gap of
// space step 2 and items at the start, else a column; side padding step 4
// (sizes 0 and 1), 5 (size 2) or 6; bottom padding step 4 (sizes 0 and 1)
// or 5. Steps count from 1 in `space`; a scale too short stops the program.
loom::style::StyleRefinement form_entry_style(loom::style::StyleRefinement style, bool with_gap, std::uint8_t size,
                                              std::span<const float> space);

}  // namespace headless::components::drawer
