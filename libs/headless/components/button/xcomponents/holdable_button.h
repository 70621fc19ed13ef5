#pragma once
// Hold-to-repeat: the listeners a button with a hold delay and a hold
// callback adds to its div, and the main-thread task they run. A left press
// over the button starts the task (replacing, and so cancelling, a running
// one): it waits the delay, calls the callback, then calls it again after
// every repeat interval. A release over the button or the pointer leaving
// it drops the task.

#include <chrono>
#include <memory>
#include <optional>

#include "headless/components/button/button.h"

namespace headless::components::button {

// The hold state kept in element state under "hold_task" of the button's id.
std::shared_ptr<HoldState> hold_state(const std::optional<loom::element::ElementId>& button_id,
                                      loom::window::Window& window);
void add_hold_listeners(loom::components::Interactivity& base, const std::shared_ptr<HoldState>& state,
                        std::chrono::nanoseconds delay, std::optional<std::chrono::nanoseconds> interval,
                        std::shared_ptr<Button::HoldCallback> callback);

}  // namespace headless::components::button
