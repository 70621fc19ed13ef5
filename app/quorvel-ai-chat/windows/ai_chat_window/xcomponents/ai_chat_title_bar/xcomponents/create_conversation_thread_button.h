#pragma once
// The title bar's "New thread" button on the new-conversation screen: it
// stores the screen's conversation with two threads of its model and
// settings (create_conversation_and_threads), then shows the conversation
// view with the thread settings back to their defaults (the model stays);
// a failure says "Unable to create conversation". Always enabled.

#include <source_location>

#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::xcomponents::create_conversation_thread_button {

// The click's work after the click stopped; failures past the toast are
// logged at `location`.
void create_conversation_threads(const loom::app::Entity<AIChatWindowState>& window_state, loom::app::App& app,
                                 std::source_location location = std::source_location::current());

loom::element::AnyElement create_conversation_thread_button(loom::app::Entity<AIChatWindowState> window_state);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::xcomponents::create_conversation_thread_button
