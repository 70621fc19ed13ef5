/*
 * Inserts a user row and then an assistant row through one closure run on a pooled connection, and
 * returns both ids with the content that was stored. The caller can therefore build the matching
 * in-memory messages without reading the rows back.
 */
#include "windows/ai_chat_window/xhelper/thread/create_user_assistant_messages.h"

#include "db/message/create_message.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::thread {

namespace {
constexpr std::string_view kCreateMessagesTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xhelper::thread::create_user_assistant_messages";
}

scheduler::Task<xstd::Result<UserAssistantMessages>> create_user_assistant_messages(xdb::sqlite::Pool pool,
                                                                                    std::int64_t thread_id,
                                                                                    xstd::SharedString text) {
  using models::message::MessageRole;
  // NOTE: the task is made before it is awaited: g++ 12 destroys a capturing
  // lambda inside a co_await expression twice.
  auto insert = pool.run([thread_id, text](xdb::sqlite::Connection& conn) -> xstd::Result<UserAssistantMessages> {
    // The closure captures thread_id and text by value, so it does not depend on the coroutine's
    // parameters when the pool runs it.
    ai::Content user_content(text);
    auto user = TRY(db::message::create_message(conn, thread_id, user_content, MessageRole::User, std::nullopt));
    // TRY leaves the closure at the first error, so a failed user insert means that no assistant
    // row is attempted.
    auto assistant = TRY(db::message::create_message(conn, thread_id, std::nullopt, MessageRole::Assistant, std::nullopt));
    XLOG_DEBUG(kCreateMessagesTarget, "user_message_id={}", user);
    XLOG_DEBUG(kCreateMessagesTarget, "assistant_message_id={}", assistant);
    return UserAssistantMessages { user, assistant, std::move(user_content) };
  });
  co_return co_await insert;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::thread
