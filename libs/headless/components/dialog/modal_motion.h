#pragma once
// The open fraction P of a modal content (dialog, drawer): a motion value
// kept in element state under (the content's id, "motion_value"), made at
// 0 on the first render, moved towards 1 while open and 0 once asked to
// close by a 0.15 s quadratic ease-in-out tween. When it has faded out the
// content reports DismissCompleted.

#include <optional>

#include "headless/components/motion/motion_value/motion_value.h"
#include "headless/components/popover/popover_content.h"

namespace headless::components::dialog {

struct ModalMotion {
  loom::entity::Entity<motion::MotionValue> value;
  float progress { 0 };
  bool dismissing { false };
};

// Gets or makes the value, gives it its target and, when closing has
// faded out, logs "notify completed dismiss" under `target` and emits
// DismissCompleted on the renderer.
ModalMotion step_modal_motion(const loom::element::ElementId& owner, const popover::PopoverEvent& state,
                              const popover::PopoverContentStateRc& popover, const char* target,
                              loom::window::Window& window, loom::app::App& app);

// The 30 % black backdrop that fades with the value.
loom::element::AnyElement modal_backdrop(const ModalMotion& motion, const popover::PopoverContentStateRc& popover);

}  // namespace headless::components::dialog
