#include "db/conversation/update_conversation_is_pinned.h"

#include "db/conversation/iden.h"
#include "xdb/query/statement.h"

namespace quorvel_ai_chat::db::conversation {

using namespace xdb::query;

xstd::Result<void> update_conversation_is_pinned(xdb::sqlite::Connection& conn, std::int64_t conversation_id, bool is_pinned) {
  auto statement = Query::update()
                       .table(ConversationIden::Table)
                       .value(ConversationIden::IsPinned, is_pinned ? xdb::sqlite::Value(true) : xdb::sqlite::Value::null())
                       .and_where(Expr::col(ConversationIden::Table, ConversationIden::Id).eq(conversation_id))
                       .build();
  TRY(conn.execute(statement));
  return xstd::ok();
}

}  // namespace quorvel_ai_chat::db::conversation
