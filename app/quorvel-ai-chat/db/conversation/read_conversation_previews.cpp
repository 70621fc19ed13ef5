/*
 * Loads the sidebar's list in one query and converts the rows one by one, keeping the order the
 * database gave. The task version wraps the synchronous one, which can also be called directly
 * with a connection.
 */
#include "db/conversation/read_conversation_previews.h"

#include "db/conversation/conversation_preview_from_row.h"
#include "db/conversation/iden.h"
#include "xdb/query/statement.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::db::conversation {

using namespace xdb::query;

xstd::Result<std::vector<models::ConversationPreview>> read_conversation_previews_on(xdb::sqlite::Connection& conn) {
  // The NULL test is needed beside "= FALSE", because comparing NULL gives NULL and WHERE would
  // drop such rows. Together the two conditions select just the rows that the temporary clean-up's
  // "= TRUE" leaves out. The sort column is not selected, as the preview does not carry it.
  auto statement =
      Query::select()
          .columns({ConversationIden::Id, ConversationIden::Name, ConversationIden::ProviderId, ConversationIden::IsPinned,
                    ConversationIden::IsTemporary, ConversationIden::IsWebSearchEnabled})
          .from(ConversationIden::Table)
          .and_where(Cond::any({Expr::col(ConversationIden::Table, ConversationIden::IsTemporary).is_null(),
                                Expr::col(ConversationIden::Table, ConversationIden::IsTemporary).eq(false)}))
          .order_by(ConversationIden::UpdatedAt, Order::Desc)
          // NOTE: no limit: a cap would hide older conversations from the sidebar and its search.
          .build();
  auto rows = TRY(conn.fetch_all(statement));
  XLOG_DEBUG(kReadPreviewsTarget, "read_conversation_previews, rows.len={}", rows.size());
  std::vector<models::ConversationPreview> previews;
  previews.reserve(rows.size());
  for (const auto& row : rows) previews.push_back(conversation_preview_from_row(row));
  return previews;
}

scheduler::Task<xstd::Result<std::vector<models::ConversationPreview>>> read_conversation_previews(xdb::sqlite::Pool pool) {
  XLOG_DEBUG(kReadPreviewsTarget, "read_conversation_previews");
  // This lambda captures nothing, so it can be written inside the co_await, unlike the capturing
  // ones in the deletion tasks, which need a named local.
  co_return co_await pool.run([](xdb::sqlite::Connection& conn) { return read_conversation_previews_on(conn); });
}

}  // namespace quorvel_ai_chat::db::conversation
