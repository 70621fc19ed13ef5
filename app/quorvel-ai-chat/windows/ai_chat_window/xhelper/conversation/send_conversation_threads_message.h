#pragma once
// send_conversation_threads_message: one user message fanned out to every
// thread of a conversation. Runs on the UI thread and returns at once: for
// each thread with a model it reserves a generation key, starts the
// creation of the two rows on the runtime and stores the thread's chain
// under the key, so "Stop generation" can drop it. No database, file or
// network work happens inside the call.
//
//   send_conversation_threads_message(app, text, attachments, conversation.is_web_search_enabled,
//                                     conversation, task_manager, toaster, app_state);

#include <vector>

#include "app/app_state/app_state.h"
#include "loom/app/app.h"
#include "models/conversation/conversation.h"
#include "windows/ai_chat_window/message_task_manager.h"
#include "windows/ai_chat_window/xhelper/thread/compute_user_content.h"
#include "windows/xtoaster/xtoaster.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

inline constexpr std::string_view kSendConversationTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::send_conversation_threads_message";

// A conversation without threads: one toast, nothing written. A thread
// without a model that the app state offers: "Please select a model" for
// it, and the others go on.
void send_conversation_threads_message(loom::app::App& app, xstd::SharedString message_content,
                                       std::vector<thread::Attachment> attachments, bool is_web_search_enabled,
                                       const loom::app::Entity<models::conversation::Conversation>& conversation,
                                       const loom::app::Entity<MessageTaskManager>& task_manager,
                                       const loom::app::Entity<xtoaster::Toaster>& toaster,
                                       const loom::app::Entity<app::app_state::AppState>& app_state);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
