#pragma once
// "Stop generation" of an assistant message: the message goes back to
// Initial and its chain is dropped through the window's task manager, which
// cancels every unfinished stage, aborts the runtime work in flight and
// closes the reply's response. What was saved stays saved.

#include "loom/app/app.h"
#include "models/message/message.h"
#include "windows/ai_chat_window/message_task_manager.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

void stop_generation(loom::app::App& app, const loom::app::Entity<MessageTaskManager>& task_manager,
                     const loom::app::Entity<models::message::Message>& message);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
