/*
 * Reads the pinned messages of all threads in two layers: one function runs the SELECT on a
 * connection at hand, and a coroutine runs that function through the pool.
 */
#include "db/message/read_pinned_messages.h"

#include "db/message/iden.h"
#include "db/message/message_from_row.h"
#include "xdb/query/statement.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::db::message {

using namespace xdb::query;

xstd::Result<std::vector<models::message::Message>> read_pinned_messages_on(xdb::sqlite::Connection& conn) {
  // Rows whose flag is NULL fail the comparison with TRUE and stay out. There is no ORDER BY, so
  // SQL promises no row order.
  auto statement = Query::select()
                       .columns({MessageIden::Id, MessageIden::ThreadId, MessageIden::Role, MessageIden::Content,
                                 MessageIden::IsPinned})
                       .from(MessageIden::Table)
                       .and_where(Expr::col(MessageIden::Table, MessageIden::IsPinned).eq(true))
                       // NOTE: no limit: a cap would drop bookmarks from the drawer and its count.
                       .build();
  auto messages = TRY(read_message_rows(conn, statement));
  XLOG_DEBUG(kReadPinnedTarget, "rows.len={}", messages.size());
  return messages;
}

scheduler::Task<xstd::Result<std::vector<models::message::Message>>> read_pinned_messages(xdb::sqlite::Pool pool) {
  XLOG_DEBUG(kReadPinnedTarget, "read_pinned_messages");
  // The pool handle was taken by value, so it lives in the coroutine's frame until the awaited run
  // ends.
  co_return co_await pool.run([](xdb::sqlite::Connection& conn) { return read_pinned_messages_on(conn); });
}

}  // namespace quorvel_ai_chat::db::message
