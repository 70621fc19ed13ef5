#pragma once
// The input bar's model select of a one-thread conversation: what a pick
// changes. The thread takes the provider and model, the conversation and
// its sidebar preview the provider (the sidebar is told, so its icon
// follows), and both rows are written in the background; "updated_at"
// stays. A thread id the conversation no longer holds changes only the
// preview and the conversation.

#include <cstdint>
#include <source_location>
#include <string_view>

#include "loom/app/app.h"
#include "models/conversation/conversation.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::provider_model_select {

inline constexpr std::string_view kTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::provider_model_select";

void choose_provider_model(xstd::SharedString provider_id, xstd::SharedString model_id,
                           const loom::app::Entity<models::conversation::Conversation>& conversation,
                           const loom::app::Entity<AIChatWindowState>& window_state, std::int64_t thread_id, loom::app::App& app,
                           std::source_location location = std::source_location::current());

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::provider_model_select
