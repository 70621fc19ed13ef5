#pragma once
// create_thread: a new thread for the open conversation, with the model
// given and no settings of its own. The count and the insert are one
// transaction, so two quick clicks cannot pass the limit of 3; a fourth is
// refused with the toast "Conversation is limited to a maximum of 3
// threads". The new thread joins the open conversation's list (when that
// conversation is still the open one) and the conversation view shows.
//
//   task_detach_and_log_err(app, create_thread(app, window_state, conversation_id, provider_id, model_id));

#include <cstdint>
#include <optional>

#include "loom/app/app.h"
#include "scheduler/task.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::ai_chat_window_state {

inline constexpr std::string_view kCreateThreadTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xhelper::ai_chat_window_state::create_thread";
inline constexpr std::string_view kThreadLimitToast = "Conversation is limited to a maximum of 3 threads";
inline constexpr std::string_view kThreadLimitError = "conversation should not have more than 3 threads";

scheduler::Task<xstd::Result<void>> create_thread(loom::app::App& app, const loom::app::Entity<AIChatWindowState>& window_state,
                                                  std::int64_t conversation_id, std::optional<xstd::SharedString> provider_id,
                                                  std::optional<xstd::SharedString> model_id);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::ai_chat_window_state
