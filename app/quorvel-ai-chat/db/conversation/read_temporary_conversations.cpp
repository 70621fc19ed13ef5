/*
 * Lists the ids of temporary conversations, most recently updated first and capped in number. The
 * query runs synchronously on a given connection, and the task version carries it to the pool.
 */
#include "db/conversation/read_temporary_conversations.h"

#include "app/xhelper/row/row.h"
#include "db/conversation/iden.h"
#include "xdb/query/statement.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::db::conversation {

using namespace xdb::query;

namespace {
constexpr std::string_view kReadTemporaryTarget = "quorvel_ai_chat::db::conversation::read_temporary_conversations";
}  // namespace

xstd::Result<std::vector<std::int64_t>> read_temporary_conversation_ids_on(xdb::sqlite::Connection& conn) {
  // The sort comes before the cap, so when there are more than kTemporaryIdsLimit rows, those
  // updated longest ago are left out. The result is therefore not a full list for deletion;
  // delete_temporary_conversations_on runs its own query without a limit. Rows with a NULL flag do
  // not match.
  auto rows = TRY(conn.fetch_all(Query::select()
                                     .columns({ConversationIden::Id})
                                     .from(ConversationIden::Table)
                                     .and_where(Expr::col(ConversationIden::Table, ConversationIden::IsTemporary).eq(true))
                                     .order_by(ConversationIden::UpdatedAt, Order::Desc)
                                     .limit(kTemporaryIdsLimit)
                                     .build()));
  XLOG_DEBUG(kReadTemporaryTarget, "rows.len={}", rows.size());
  std::vector<std::int64_t> ids;
  ids.reserve(rows.size());
  for (const auto& r : rows) ids.push_back(app::xhelper::row::get_i64(r, to_string(ConversationIden::Id)));
  return ids;
}

scheduler::Task<xstd::Result<std::vector<std::int64_t>>> read_temporary_conversation_ids(xdb::sqlite::Pool pool) {
  XLOG_DEBUG(kReadTemporaryTarget, "read_temporary_conversation_ids");
  co_return co_await pool.run([](xdb::sqlite::Connection& conn) { return read_temporary_conversation_ids_on(conn); });
}

}  // namespace quorvel_ai_chat::db::conversation
