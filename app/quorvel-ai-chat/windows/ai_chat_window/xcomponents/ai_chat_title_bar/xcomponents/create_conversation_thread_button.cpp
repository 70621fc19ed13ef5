/*
 * Stores a new conversation with its threads when the title bar button is clicked, then opens it
 * once the storing has finished. The click starts the creation task and hands it to a detached
 * coroutine, which awaits it and comes back to the app to update the window. The window state is
 * held weakly during the wait, so closing the window ends the work with an error for the log
 * instead of keeping the state alive.
 */
#include "windows/ai_chat_window/xcomponents/ai_chat_title_bar/xcomponents/create_conversation_thread_button.h"

#include "headless/components/tooltip/tooltip.h"
#include "loom/app/log_error.h"
#include "quorvel-ui/components/button/title_bar_button.h"
#include "windows/ai_chat_window/xhelper/ai_chat_window_state/create_conversation_and_threads.h"
#include "windows/ai_chat_window/xhelper/ai_chat_window_state/start_conversation.h"
#include "windows/xtoaster/xtoaster.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::xcomponents::create_conversation_thread_button {

using loom::app::App;
using loom::app::Entity;
using quorvel_ui::components::button::Button;
namespace state_helpers = xhelper::ai_chat_window_state;

namespace {

constexpr std::size_t kNewConversationThreads = 2;

// Takes its arguments by value because they must live in the coroutine's frame across the wait; a
// reference to the caller's locals would dangle once the click handler returned.
scheduler::Task<xstd::Result<void>> open_when_created(loom::app::AsyncApp app, scheduler::Task<xstd::Result<void>> created,
                                                      loom::app::WeakEntity<AIChatWindowState> weak_state) {
  auto done = co_await std::move(created);
  co_return app.try_update([&](App& cx) -> xstd::Result<void> {
    const auto window_state = TRY(weak_state.upgrade_or_released());
    const AIChatWindowState& state = window_state.read(cx);
    // A failed creation counts as handled once the toast is shown: returning success here means
    // this coroutine passes no error on to the log. The started conversation is shown only on the
    // other path.
    if (done.is_error()) {
      xtoaster::show_toast(cx, state.toaster_entity,
                           xstd::SharedString::from_static(state_helpers::kCreateConversationFailedToast));
      return {};
    }
    state_helpers::show_started_conversation(window_state, cx);
    return {};
  });
}

}  // namespace

void create_conversation_threads(const Entity<AIChatWindowState>& window_state, App& app, std::source_location location) {
  auto created = state_helpers::create_conversation_and_threads(app, window_state, kNewConversationThreads);
  // Detached because nobody awaits the result. The caller's location goes along, so a logged
  // failure points at the click's code.
  loom::app::task_detach_and_log_err(app, open_when_created(app.to_async(), std::move(created), window_state.downgrade()), location);
}

loom::element::AnyElement create_conversation_thread_button(Entity<AIChatWindowState> window_state) {
  Button b = quorvel_ui::components::button::title_bar_button(Button::make());
  b.inner().bounds_name = "new_conversation_thread_button";
  b.inner().tooltip = headless::components::tooltip::text_tooltip_builder(xstd::SharedString("New thread"));
  b.inner().click_listeners.push_back(
      [window_state](const loom::components::ClickEvent&, loom::window::Window& w, loom::app::App& app) {
        w.stop_propagation();
        create_conversation_threads(window_state, app);
      });
  return std::move(b).icon(tabler_icons::TablerIcon::MessagePlus).into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::xcomponents::create_conversation_thread_button
