#include "windows/ai_chat_window/xcomponents/ai_chat_title_bar/xcomponents/create_conversation_thread_button.h"

#include "headless/components/tooltip/tooltip.h"
#include "quorvel-ui/components/button/title_bar_button.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::xcomponents::create_conversation_thread_button {

using quorvel_ui::components::button::Button;

void create_conversation_threads(const loom::app::Entity<AIChatWindowState>&, loom::app::App&) {
  // NOTE: saving the new-conversation screen with two threads belongs to the
  // new-conversation flow, which calls its create_conversation_and_threads here.
}

loom::element::AnyElement create_conversation_thread_button(loom::app::Entity<AIChatWindowState> window_state) {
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
