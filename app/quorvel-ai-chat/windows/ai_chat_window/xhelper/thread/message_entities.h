#pragma once
// The message entities of a thread as a send grows and fills them, on the
// UI thread: the new user and assistant messages appended (each announced
// by the list's inserted event), the user's computed content set, and a
// message found by id.

#include <cstdint>
#include <optional>

#include "ai/message_content.h"
#include "loom/app/app.h"
#include "models/thread/thread.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::thread {

using models::thread::MessageList;

// Appends a new entity holding `message` and emits Inserted with its index.
loom::app::Entity<models::message::Message> entity_new_message(loom::app::App& app,
                                                               const loom::app::Entity<MessageList>& list,
                                                               models::message::Message message);

// The user message (Initial, with its content), then the assistant message
// (Awaiting, no content).
void add_user_assistant_messages(loom::app::App& app, const loom::app::Entity<models::thread::Thread>& thread,
                                 std::int64_t user_message_id, std::int64_t assistant_message_id,
                                 ai::Content user_content);

std::optional<loom::app::Entity<models::message::Message>> find_message_entity(
    loom::app::App& app, const loom::app::Entity<MessageList>& list, std::int64_t message_id);

// Every message of the thread with that id gets the content (none clears
// it) and loses its token count.
void set_message_content(loom::app::App& app, const loom::app::Entity<models::thread::Thread>& thread,
                         std::int64_t message_id, const std::optional<ai::Content>& content);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::thread
