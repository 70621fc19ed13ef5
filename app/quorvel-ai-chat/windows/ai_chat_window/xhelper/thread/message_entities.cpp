/*
 * Changes a thread's messages in memory: new ones are wrapped in entities and appended to the
 * list, existing ones are found by id or given new content. Both functions that take a thread do
 * their work inside one update of it and call flush_effects only after that update has returned.
 */
#include "windows/ai_chat_window/xhelper/thread/message_entities.h"

#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::thread {

using loom::app::Context;
using loom::app::Entity;
using loom::app::ListChangeEvent;
using models::message::AsyncStatus;
using models::message::Message;
using models::message::MessageRole;
using models::thread::Thread;

namespace {
constexpr std::string_view kAddTarget = "quorvel_ai_chat::windows::ai_chat_window::xhelper::thread::add_user_assistant_messages";
}

Entity<Message> entity_new_message(loom::app::App& app, const Entity<MessageList>& list, Message message) {
  Entity<Message> entity = app.new_entity<Message>([&](Context<Message>&) { return std::move(message); });
  list.update(app, [&](MessageList& items, Context<MessageList>& cx) {
    items.push_back(entity);
    // The index is taken after push_back, hence the minus one: with four messages before, the size
    // is now five and the event says 4.
    cx.emit(ListChangeEvent<Message>::inserted(items.size() - 1));
  });
  return entity;
}

void add_user_assistant_messages(loom::app::App& app, const Entity<Thread>& thread, std::int64_t user_message_id,
                                 std::int64_t assistant_message_id, ai::Content user_content) {
  thread.update(app, [&](Thread& t, Context<Thread>&) {
    XLOG_DEBUG(kAddTarget, "add_user_assistant_messages");
    XLOG_DEBUG(kAddTarget, "thread_id={}", t.id());
    XLOG_DEBUG(kAddTarget, "user_message_id={}", user_message_id);
    XLOG_DEBUG(kAddTarget, "assistant_message_id={}", assistant_message_id);
    Message user;
    user.id = user_message_id;
    user.thread_id = t.id();
    user.role = MessageRole::User;
    user.content = std::move(user_content);
    user.async_status = AsyncStatus::initial();
    // The user message has to go in first: in a list of n messages it is announced at n and the
    // assistant at n + 1, the order in which the rows were inserted.
    entity_new_message(app, t.message_vec_entity, std::move(user));
    Message assistant;
    assistant.id = assistant_message_id;
    assistant.thread_id = t.id();
    assistant.role = MessageRole::Assistant;
    assistant.async_status = AsyncStatus::awaiting();
    entity_new_message(app, t.message_vec_entity, std::move(assistant));
  });
  app.flush_effects();
}

std::optional<Entity<Message>> find_message_entity(loom::app::App& app, const Entity<MessageList>& list,
                                                   std::int64_t message_id) {
  // Scans from the front and returns a handle to the first match; an unknown id gives nullopt.
  for (const auto& item : list.read(app)) {
    if (item.read(app).id == message_id) return item;
  }
  return std::nullopt;
}

void set_message_content(loom::app::App& app, const Entity<Thread>& thread, std::int64_t message_id,
                         const std::optional<ai::Content>& content) {
  thread.update(app, [&](Thread& t, Context<Thread>& cx) {
    // Iterates over a copy of the list of handles, so no reference into the app is held while the
    // items are updated through it.
    MessageList items = t.message_vec_entity.read(app);
    for (const auto& item : items) {
      item.update(app, [&](Message& m, Context<Message>& mcx) {
        if (m.id != message_id) return;
        m.content = content;
        // The old count was for the replaced content.
        m.token_count = std::nullopt;
        mcx.notify();
      });
    }
    // The thread is notified even when no message had the id.
    cx.notify();
  });
  app.flush_effects();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::thread
