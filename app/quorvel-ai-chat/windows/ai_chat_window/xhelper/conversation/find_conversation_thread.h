#pragma once
// Threads, messages and the preview of the open conversation, found by id,
// as actions find what they act on when clicked (it may have gone since the
// row was drawn). An open conversation of id 0 is the window's sign that
// none is open: nothing is found then.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "loom/app/app.h"
#include "models/conversation/conversation.h"
#include "models/conversation_preview.h"
#include "models/thread/thread.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

// The first thread of the conversation with the id; valid while the
// application is not changed.
const models::thread::Thread* find_conversation_thread(const loom::app::Entity<models::conversation::Conversation>& conversation,
                                                       std::int64_t thread_id, loom::app::App& app);
// The same as a handle, in the conversation or in the window's open one.
std::optional<loom::app::Entity<models::thread::Thread>> find_conversation_thread_entity(
    const loom::app::Entity<models::conversation::Conversation>& conversation, std::int64_t thread_id, loom::app::App& app);
std::optional<loom::app::Entity<models::thread::Thread>> find_conversation_thread_entity(
    const loom::app::Entity<AIChatWindowState>& window_state, std::int64_t thread_id, loom::app::App& app);
struct FoundMessage {
  loom::app::Entity<models::thread::Thread> thread;
  loom::app::Entity<models::message::Message> message;
  // Its place in the thread's message list.
  std::size_t index { 0 };
};

// A message of a thread of the window's open conversation.
std::optional<FoundMessage> find_conversation_message(loom::app::App& app,
                                                      const loom::app::Entity<AIChatWindowState>& window_state,
                                                      std::int64_t thread_id, std::int64_t message_id);
// The sidebar's preview of the open conversation.
std::optional<loom::app::Entity<models::ConversationPreview>> find_conversation_preview_entity(
    const loom::app::Entity<AIChatWindowState>& window_state, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
