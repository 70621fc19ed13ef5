#pragma once
// read_conversation_thread_vec_entity: the last step of opening a
// conversation. Once its threads are read, the open conversation becomes
// the chosen one and its thread list is refilled, in one update. A failed
// read changes nothing: the conversation that was open stays open with its
// threads (so a send cannot reach the old threads under the new
// conversation), and a toast says so. The conversation and the toaster are
// held weakly while the read is out: the application may quit meanwhile.

#include <vector>

#include "loom/app/app.h"
#include "models/conversation/conversation.h"
#include "models/conversation_preview.h"
#include "models/thread/thread.h"
#include "scheduler/task.h"
#include "windows/xtoaster/xtoaster.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

inline constexpr std::string_view kReadThreadVecTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::read_conversation_thread_vec_entity";
inline constexpr std::string_view kUnableToOpenConversation = "Unable to open conversation";

scheduler::Task<xstd::Result<void>> read_conversation_thread_vec_entity(
    loom::app::AsyncApp app, scheduler::Task<xstd::Result<std::vector<models::thread::Thread>>> read,
    loom::app::WeakEntity<models::conversation::Conversation> conversation, models::ConversationPreview opened,
    loom::app::WeakEntity<xtoaster::Toaster> toaster);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
