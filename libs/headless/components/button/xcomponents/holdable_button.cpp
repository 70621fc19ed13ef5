/*
 * Runs a button's hold callback from a spawned task that lives in a shared HoldState. The press
 * listener stores the task there; the release listener and the hover listener take it out again,
 * and destroying it stops the calls. The state must come from hold_state, which keeps it across
 * frames, so that listeners added in a later frame can still stop a task started in an earlier
 * one.
 */
#include "headless/components/button/xcomponents/holdable_button.h"

#include "loom/app/app.h"
#include "xlog/xlog.h"

namespace headless::components::button {

namespace {
constexpr const char* kTarget = "headless::components::button::xcomponents::holdable_button";

// The arguments are taken by value because the coroutine outlives the listener that starts it;
// references would dangle after the first co_await. With a delay of 500 ms and an interval of 100
// ms the callback runs at about 500, 600 and 700 ms, and so on; without an interval it runs once.
loom::executor::Task<void> hold_task(loom::app::AsyncApp cx, loom::window::AnyWindowHandle window,
                                     std::shared_ptr<Button::HoldCallback> callback, std::chrono::nanoseconds delay,
                                     std::optional<std::chrono::nanoseconds> interval) {
  co_await cx.background_executor().timer(delay);
  while (true) {
    auto called = cx.update_window(window, [&](loom::window::Window& w, loom::app::App& app) { (*callback)(w, app); });
    // A failed window update ends the task, so the error is logged once and not again at every
    // interval.
    if (called.is_error()) {
      XLOG_ERROR(kTarget, "{}", called.error().display());
      co_return;
    }
    if (!interval) co_return;
    co_await cx.background_executor().timer(*interval);
  }
}
}  // namespace

std::shared_ptr<HoldState> hold_state(const std::optional<loom::element::ElementId>& button_id,
                                      loom::window::Window& window) {
  const auto base = button_id ? *button_id : loom::element::ElementId::integer(0);
  // The push is only needed to get the full key under the ids now on the window's stack; the pop
  // straight after leaves that stack as it was found.
  const auto key = window.push_element_id(loom::element::ElementId::named_child(base, xstd::SharedString("hold_task")));
  window.pop_element_id();
  return window.with_element_state<std::shared_ptr<HoldState>>(
      key, [](std::optional<std::shared_ptr<HoldState>> state, loom::window::Window&) {
        auto cell = state ? std::move(*state) : std::make_shared<HoldState>();
        // One copy of the pointer goes back into element state and the other to the caller, so
        // both name the same HoldState.
        return std::pair(cell, cell);
      });
}

void add_hold_listeners(loom::components::Interactivity& base, const std::shared_ptr<HoldState>& state,
                        std::chrono::nanoseconds delay, std::optional<std::chrono::nanoseconds> interval,
                        std::shared_ptr<Button::HoldCallback> callback) {
  using loom::window::DispatchPhase;
  using loom::window::MouseButton;
  base.mouse_down_listeners.push_back([state, delay, interval, callback](const loom::window::MouseDownEvent& e,
                                                                         DispatchPhase phase,
                                                                         const loom::window::Hitbox& hitbox,
                                                                         loom::window::Window& w, loom::app::App& app) {
    if (phase != DispatchPhase::Bubble || e.button != MouseButton::Left || !w.is_hovered(hitbox.id)) return;
    XLOG_DEBUG(kTarget, "on_mouse_down");
    const auto window = w.handle();
    // NOTE: the assignment drops the task of an earlier press, cancelling it.
    state->task = app.spawn([window, callback, delay, interval](loom::app::AsyncApp cx) {
      return hold_task(std::move(cx), window, callback, delay, interval);
    });
  });
  base.mouse_up_listeners.push_back([state](const loom::window::MouseUpEvent& e, DispatchPhase phase,
                                            const loom::window::Hitbox& hitbox, loom::window::Window& w,
                                            loom::app::App&) {
    if (phase != DispatchPhase::Bubble || e.button != MouseButton::Left || !w.is_hovered(hitbox.id)) return;
    XLOG_DEBUG(kTarget, "on_mouse_up");
    // The task moves to a local first, so the state is already empty when the task is destroyed at
    // the end of the listener.
    auto task = std::move(state->task);
    state->task.reset();
  });
  // There is one hover listener slot, so the listener already there is wrapped and still called
  // for both enter and leave, after the task has been taken out.
  auto previous = std::move(base.hover_listener);
  base.hover_listener = [state, previous = std::move(previous)](bool hovered, loom::window::Window& w,
                                                                loom::app::App& app) {
    if (!hovered) {
      auto task = std::move(state->task);
      state->task.reset();
    }
    if (previous) previous(hovered, w, app);
  };
}

}  // namespace headless::components::button
