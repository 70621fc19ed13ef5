/*
 * Loads the messages of several threads with one SELECT and lets read_message_rows turn the rows
 * into Message values while the statement steps.
 */
#include "db/message/read_messages.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "db/message/iden.h"
#include "db/message/message_from_row.h"
#include "xdb/query/statement.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::db::message {

using namespace xdb::query;

xstd::Result<std::vector<models::message::Message>> read_messages_by_thread_ids(xdb::sqlite::Connection& conn,
                                                                               std::span<const std::int64_t> thread_ids) {
  XLOG_DEBUG("quorvel_ai_chat::db::message::read_messages", "read_messages_by_thread_ids, thread_ids={}", thread_ids);
  // Copies the ids into owned values, because the list is moved into the statement while the span
  // only views the caller's storage.
  std::vector<xdb::sqlite::Value> ids(thread_ids.begin(), thread_ids.end());
  // Picks the seven columns that the row reader looks up. Sorting by thread first keeps a thread's
  // messages together: for ids 5 and 2, the messages of thread 2 come before those of thread 5.
  auto statement = Query::select()
                       .columns({ MessageIden::Id, MessageIden::ThreadId, MessageIden::Role, MessageIden::Content,
                                  MessageIden::IsPinned, MessageIden::ProviderMessageId, MessageIden::TokenCount })
                       .from(MessageIden::Table)
                       .and_where(Expr::col(MessageIden::Table, MessageIden::ThreadId).is_in(std::move(ids)))
                       // NOTE: no limit: a cap would silently drop the older part of a long thread.
                       .order_by(MessageIden::ThreadId, Order::Asc)
                       .order_by(MessageIden::Id, Order::Asc)
                       .build();
  // On an error this returns at once, so the row count below is logged only for a completed read.
  auto messages = TRY(read_message_rows(conn, statement));
  XLOG_DEBUG("quorvel_ai_chat::db::message::read_messages", "rows.len={}", messages.size());
  return messages;
}

}  // namespace quorvel_ai_chat::db::message
