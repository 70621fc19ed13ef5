/*
 * Builds the title bar button that adds a thread to the open conversation. The struct is filled
 * for one render and consumed by it; the click listener carries its own copies of the ids and
 * starts a detached create_thread task whose errors are logged.
 */
#include "windows/ai_chat_window/xcomponents/ai_chat_title_bar/xcomponents/create_thread_button.h"

#include "db/thread/count_threads.h"
#include "headless/components/tooltip/tooltip.h"
#include "loom/app/log_error.h"
#include "quorvel-ui/components/button/title_bar_button.h"
#include "windows/ai_chat_window/xhelper/ai_chat_window_state/create_thread.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::xcomponents::create_thread_button {

using quorvel_ui::components::button::Button;

loom::element::AnyElement CreateThreadButton::into_element() && {
  Button b = quorvel_ui::components::button::title_bar_button(Button::make());
  // The count is cast to the limit's signed type for the comparison. With a limit of 3, two
  // threads leave the button enabled and three disable it. The count is the one given at render
  // time, so the button needs a new render to follow a change.
  b.button.disabled = static_cast<std::int64_t>(thread_count) >= db::thread::kThreadLimit;
  b.inner().bounds_name = "new_thread_button";
  b.inner().tooltip = headless::components::tooltip::text_tooltip_builder(xstd::SharedString("New thread"));
  // Copies of the fields, not `this`: the struct is used up by this call, while the listener runs
  // later. Empty provider and model ids are passed on as they are.
  b.inner().click_listeners.push_back([window_state = window_state, id = conversation_id, provider_id = provider_id,
                                       model_id = model_id](const loom::components::ClickEvent&, loom::window::Window& w,
                                                            loom::app::App& app) {
    w.stop_propagation();
    loom::app::task_detach_and_log_err(
        app, xhelper::ai_chat_window_state::create_thread(app, window_state, id, provider_id, model_id));
  });
  return std::move(b).icon(tabler_icons::TablerIcon::MessagePlus).into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::xcomponents::create_thread_button
