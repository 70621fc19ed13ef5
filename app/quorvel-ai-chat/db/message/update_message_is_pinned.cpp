/*
 * Sets or clears the bookmark flag of one message with a single UPDATE on the caller's connection,
 * logging the request first.
 */
#include "db/message/update_message_is_pinned.h"

#include <optional>

#include "db/message/iden.h"
#include "xdb/query/statement.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::db::message {

using namespace xdb::query;

xstd::Result<void> update_message_is_pinned(xdb::sqlite::Connection& conn, std::int64_t message_id, bool is_pinned) {
  XLOG_DEBUG(kUpdateMessageIsPinnedTarget, "update_message_is_pinned, message_id={}, is_pinned={}", message_id, is_pinned);
  // False becomes an absent value, not a stored 0, so a cleared row looks the same as one that was
  // never bookmarked.
  const std::optional<bool> value = is_pinned ? std::optional<bool>(true) : std::nullopt;
  TRY(conn.execute(Query::update()
                       .table(MessageIden::Table)
                       .value(MessageIden::IsPinned, value)
                       .and_where(Expr::col(MessageIden::Table, MessageIden::Id).eq(message_id))
                       .build()));
  return xstd::ok();
}

}  // namespace quorvel_ai_chat::db::message
