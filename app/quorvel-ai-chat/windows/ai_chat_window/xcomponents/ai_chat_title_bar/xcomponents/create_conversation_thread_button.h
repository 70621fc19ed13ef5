#pragma once
// The title bar's "New thread" button on the new-conversation screen: it
// saves the screen's conversation with two threads (the new-conversation
// flow's create_conversation_and_threads). Always enabled.

#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::xcomponents::create_conversation_thread_button {

// The click's work after the click stopped: the flow that saves the
// new-conversation screen hooks in here.
void create_conversation_threads(const loom::app::Entity<AIChatWindowState>& window_state, loom::app::App& app);

loom::element::AnyElement create_conversation_thread_button(loom::app::Entity<AIChatWindowState> window_state);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::xcomponents::create_conversation_thread_button
