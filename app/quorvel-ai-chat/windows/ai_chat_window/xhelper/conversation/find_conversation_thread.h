#pragma once
// The thread and message entities of the window's open conversation by id,
// as the message actions and the thread pill find what they act on when
// clicked (it may have gone since the row was drawn).
//
//   if (auto found = find_conversation_message(app, window_state, thread_id, message_id)) found->message.update(...);

#include <cstddef>
#include <cstdint>
#include <optional>

#include "loom/app/app.h"
#include "models/conversation/conversation.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

std::optional<loom::app::Entity<models::thread::Thread>> find_conversation_thread(
    loom::app::App& app, const loom::app::Entity<models::conversation::Conversation>& conversation, std::int64_t thread_id);

struct FoundMessage {
  loom::app::Entity<models::thread::Thread> thread;
  loom::app::Entity<models::message::Message> message;
  // Its place in the thread's message list.
  std::size_t index { 0 };
};

// None when no conversation is open, the thread is not among its threads or
// the message not in the thread.
std::optional<FoundMessage> find_conversation_message(loom::app::App& app,
                                                      const loom::app::Entity<AIChatWindowState>& window_state,
                                                      std::int64_t thread_id, std::int64_t message_id);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
