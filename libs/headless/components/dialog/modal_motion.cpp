/*
 * Steps the fade shared by modal contents and builds the backdrop that follows it. The content
 * calls the step during its render and passes the result on to the backdrop, so panel and backdrop
 * work from one motion value.
 */
#include "headless/components/dialog/modal_motion.h"

#include <cmath>

#include "headless/components/element_state_entity.h"
#include "headless/components/popover/popover_backdrop.h"
#include "xlog/xlog.h"

namespace headless::components::dialog {

ModalMotion step_modal_motion(const loom::element::ElementId& owner, const popover::PopoverEvent& state,
                              const popover::PopoverContentStateRc& popover, const char* target,
                              loom::window::Window& window, loom::app::App& app) {
  const bool dismissing = state.is(popover::PopoverEvent::Kind::Dismiss);
  auto value = named_element_state_entity<motion::MotionValue>(owner, "motion_value", window, app, [] {
    return motion::MotionValue(0, motion::ease_in_out_tween(0.15f));
  });
  const float wanted = dismissing ? 0.0f : 1.0f;
  const auto now = app.background_executor().now();
  const float progress = value.update(app, [&](motion::MotionValue& v, auto&) {
    // Retargets only when the goal changes; calling animate_to on every render would start the
    // tween again from the current time.
    if (std::fabs(v.target() - wanted) >= motion::kEps) v.animate_to(wanted, now);
    return v.current();
  });
  // Runs after the update has returned, so listeners are not called from inside it. A close begun
  // at progress 0.4 emits nothing until a later render reads about 0.
  if (dismissing && std::fabs(progress) < motion::kEps) {
    XLOG_DEBUG(target, "notify completed dismiss");
    popover::emit_on_renderer(popover, popover::PopoverEvent::dismiss_completed(), app);
  }
  return {value, progress, dismissing};
}

loom::element::AnyElement modal_backdrop(const ModalMotion& motion, const popover::PopoverContentStateRc& popover) {
  return popover::popover_backdrop_from_entity(popover::expect_root_handle(popover))
      .background(popover::modal_backdrop_color())
      .dismissing(motion.dismissing)
      .motion_value(motion.value)
      .into_element();
}

}  // namespace headless::components::dialog
