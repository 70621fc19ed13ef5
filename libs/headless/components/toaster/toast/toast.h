#pragma once
// Toast: one transient notification of a window's Toaster. Its shared
// state (held by the toast, the toaster and the kit that built it) says
// what to show; the Toast view lays out its row (icon, text cut at three
// lines, a close button for toasts without a duration), slides and fades
// it in and out with its motion value, and once a close request has faded
// out emits DismissCompleted through its ToastElementRenderer, after which
// the toaster forgets it.
//
//   auto state = SharedCell<ToastState>::make();
//   state->borrow_mut()->event_target.set(app.new_entity<ToastElementRenderer>(...));
//   auto toast = Toast::new_entity(state, app);
//   toaster.update(app, [&](Toaster& t, auto& cx) { t.push_toast(toast, cx); });

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless/components/button/button.h"
#include "headless/components/defaultable.h"
#include "headless/components/motion/motion_value/motion_value.h"
#include "headless/components/popover/popover_event.h"
#include "headless/components/shared_cell.h"
#include "loom/app/app.h"
#include "loom/components/div.h"
#include "loom/style/style_modifiers.h"

namespace headless::components::toaster {

// The event emitter of one toast; it has no state.
struct ToastElementRenderer {};

// Whole seconds and nanoseconds; the nanoseconds stay below 10^9.
struct ToastDuration {
  std::uint64_t seconds { 0 };
  std::uint32_t nanos { 0 };
  std::chrono::nanoseconds to_nanoseconds() const;
  // "5s", "1.5s", "250ms"
  std::string debug() const;
};

using ElementBuilder = std::shared_ptr<const std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>>;
using DivTransform = std::shared_ptr<const std::function<loom::components::Div(loom::components::Div)>>;
using ButtonBuilder = std::shared_ptr<const std::function<button::Button(loom::window::Window&, loom::app::App&)>>;

struct ToastState {
  ElementBuilder icon;
  loom::style::StyleModifiers style_modifiers;
  std::optional<std::vector<DivTransform>> container_transforms;
  // The last event of the renderer: Dismiss is a close request.
  popover::PopoverEvent last_event;
  std::optional<ToastDuration> duration;
  loom::element::ElementId toast_id { loom::element::ElementId::integer(0) };
  Defaultable<loom::entity::Entity<ToastElementRenderer>> event_target;
  Defaultable<loom::entity::Entity<motion::MotionValue>> motion_value;
  ElementBuilder content;
  DivTransform final_wrapper;
  ButtonBuilder close_button;
  // 0 top-left, 1 top-centre, 2 top-right, 3 bottom-right, 4 bottom-centre, 5 bottom-left.
  std::uint8_t position { 2 };
};
using ToastStateRc = SharedCellRc<ToastState>;

struct Toast {
  ToastStateRc state;
  loom::subscription::Subscription phase;

  // Installs the phase listener on the state's renderer, which must be set.
  static loom::entity::Entity<Toast> new_entity(ToastStateRc state, loom::app::App& app);
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

}  // namespace headless::components::toaster
