/*
 * Builds one UPDATE on the conversation table that writes a single column chosen by the caller,
 * and runs it on the given connection.
 */
#include "db/conversation/update_conversation_flag.h"

#include "xdb/query/statement.h"

namespace quorvel_ai_chat::db::conversation {

using namespace xdb::query;

xstd::Result<void> update_conversation_flag(xdb::sqlite::Connection& conn, std::int64_t conversation_id,
                                            ConversationIden column, bool flag) {
  // A cleared flag has to be matched with IS NULL, since in SQL a NULL equals neither TRUE nor
  // FALSE.
  auto statement = Query::update()
                       .table(ConversationIden::Table)
                       .value(column, flag ? xdb::sqlite::Value(true) : xdb::sqlite::Value::null())
                       .and_where(Expr::col(ConversationIden::Table, ConversationIden::Id).eq(conversation_id))
                       .build();
  TRY(conn.execute(statement));
  return xstd::ok();
}

}  // namespace quorvel_ai_chat::db::conversation
