#pragma once
// DialogContent: a modal box centred in the window (anchor type Center).
// It dims the window with a 30 % black backdrop, blocks the pointer below,
// takes the focus while open, keeps Tab and Shift-Tab among the tab stops
// inside it, and fades in while sliding down 2 rem on
// opening, and out while sliding further down on closing (0.15 s); it reports
// DismissCompleted only once faded out. "dialog_content::Cancel" in the
// key context "DialogContent" closes it (bound to escape by default).

#include <functional>
#include <memory>
#include <optional>

#include "headless/components/dialog/modal_motion.h"
#include "headless/components/shared_cell.h"
#include "loom/style/style_modifiers.h"

namespace headless::components::dialog {

using BodyBuilder = std::shared_ptr<const std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>>;

struct DialogState {
  loom::style::StyleModifiers content_style;
  // Copied into the placement record every frame.
  std::optional<loom::geometry::Pixels> center_margin;
  loom::geometry::DefiniteLength width { loom::geometry::DefiniteLength::pixels(0) };
  BodyBuilder body;
};
using DialogStateRc = SharedCellRc<DialogState>;

struct DialogContent {
  DialogStateRc dialog;
  popover::PopoverContentStateRc popover;
  loom::subscription::Subscription forwarding;
  loom::entity::WeakEntity<DialogContent> self;
  // The open fraction, kept for readers outside the frame.
  std::optional<loom::entity::Entity<motion::MotionValue>> motion_value;

  static loom::entity::Entity<DialogContent> new_entity(DialogStateRc dialog, popover::PopoverContentStateRc popover,
                                                        loom::app::App& app);
  const popover::PopoverContentStateRc& popover_content_state() const { return popover; }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
  // P: 0 closed, 1 open; 0 before the first render.
  float progress(loom::app::App& app) const;
};

// The dialog state for writing, for the time of one kit render.
SharedCell<DialogState>::Borrow dialog_content_state_mut(DialogContent& content);

namespace dialog_content_like {
void cancel(const loom::entity::WeakEntity<DialogContent>& content, loom::app::App& app);
}

}  // namespace headless::components::dialog
