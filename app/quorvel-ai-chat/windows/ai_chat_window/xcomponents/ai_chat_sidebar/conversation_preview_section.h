#pragma once
// select_conversation_preview: a sidebar row's click (or enter). Unless it
// is the open conversation, the temporary conversations go, the chosen
// conversation's threads and messages are read, and once they are there
// it becomes the open conversation and the conversation view shows. A
// failed read keeps the open conversation and says so in a toast.
//
//   button.inner().click_listeners.push_back([=](auto&, Window&, App& app) {
//     select_conversation_preview(preview, window_state, app);
//   });

#include <source_location>

#include "loom/app/app.h"
#include "models/conversation_preview.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::conversation_preview_section {

inline constexpr std::string_view kTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::conversation_preview_section";

void select_conversation_preview(const models::ConversationPreview& preview,
                                 const loom::app::Entity<AIChatWindowState>& window_state, loom::app::App& app,
                                 std::source_location location = std::source_location::current());

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::conversation_preview_section
