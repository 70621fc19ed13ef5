/*
 * Resets a message's status and has the task manager drop the task that belongs to it.
 */
#include "windows/ai_chat_window/xhelper/conversation/stop_generation.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

using loom::app::Context;
using models::message::Message;

void stop_generation(loom::app::App& app, const loom::app::Entity<MessageTaskManager>& task_manager,
                     const loom::app::Entity<Message>& message) {
  // The id is returned from the same update that resets the status, because the manager removes by
  // message id and not by the reserved key.
  std::int64_t id = message.update(app, [](Message& m, Context<Message>& cx) {
    m.async_status = models::message::AsyncStatus::initial();
    cx.notify();
    return m.id;
  });
  task_manager.update(app, [&](MessageTaskManager& manager, Context<MessageTaskManager>&) { manager.remove_message(id); });
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
