#pragma once
// update_conversation_provider_id: the provider of the model last picked
// for a stored conversation into its row, in the background and after the
// row's earlier writes (see row_write_queue.h); "updated_at" untouched.
// The UI task ends with the result; callers detach it with error logging.

#include <cstdint>
#include <string_view>

#include "loom/app/app.h"
#include "scheduler/task.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

inline constexpr std::string_view kUpdateConversationProviderTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::update_conversation_provider_id";

scheduler::Task<xstd::Result<void>> update_conversation_provider_id(std::int64_t conversation_id, xstd::SharedString provider_id,
                                                                    loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
