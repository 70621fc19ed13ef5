/*
 * Stores a conversation's provider id through the row write queue, keyed by the conversation's
 * row, so it never overlaps another queued write of that row.
 */
#include "windows/ai_chat_window/xhelper/conversation/update_conversation_provider_id.h"

#include "db/conversation/update_conversation_provider_id.h"
#include "windows/ai_chat_window/xhelper/row_write_queue.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

namespace rq = row_write_queue;

scheduler::Task<xstd::Result<void>> update_conversation_provider_id(std::int64_t conversation_id, xstd::SharedString provider_id,
                                                                    loom::app::App& app) {
  // The write is queued before this returns, not when the task is awaited. If two picks come while
  // an earlier write runs, the second takes the first one's place and both tasks end with its
  // result.
  return rq::queue_row_write(app, {rq::RowTable::Conversations, conversation_id},
                             rq::RowWrite {rq::kAllColumns, [conversation_id, provider_id](xdb::sqlite::Connection& conn) {
                                             XLOG_DEBUG(kUpdateConversationProviderTarget, "conversation_id={}", conversation_id);
                                             return db::conversation::update_conversation_provider_id(conn, conversation_id,
                                                                                                      provider_id.view());
                                           }});
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
