#pragma once
// regenerate_message: the Regenerate button of an assistant message. A new
// answer in place of the message, from the model its thread uses now: the
// message becomes Awaiting, the road of the model's kind starts, and its
// task is stored under a new key of the window's task manager, so "Stop
// generation" can drop it. Runs on the UI thread and returns at once.
//
//   regenerate_message(app, window, app_state, thread_id, message_id);
//
// A thread that is not in the open conversation does nothing; a thread
// whose model the app state no longer offers shows "Please select a
// model"; a message no longer in its thread shows "Message not found".

#include <cstdint>

#include "app/app_state/app_state.h"
#include "loom/app/app.h"
#include "models/conversation/conversation.h"
#include "windows/ai_chat_window/message_task_manager.h"
#include "windows/xtoaster/xtoaster.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

// What the chat window holds for a regeneration.
struct RegenerationWindow {
  loom::app::Entity<models::conversation::Conversation> conversation;
  loom::app::Entity<MessageTaskManager> task_manager;
  loom::app::Entity<xtoaster::Toaster> toaster;
};

void regenerate_message(loom::app::App& app, const RegenerationWindow& window,
                        const loom::app::Entity<app::app_state::AppState>& app_state, std::int64_t thread_id,
                        std::int64_t message_id);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
