/*
 * Renames one conversation with a single UPDATE filtered by its id; the name is not checked here.
 */
#include "db/conversation/update_conversation_name.h"

#include "db/conversation/iden.h"
#include "xdb/query/statement.h"

namespace quorvel_ai_chat::db::conversation {

using namespace xdb::query;

xstd::Result<void> update_conversation_name(xdb::sqlite::Connection& conn, std::int64_t conversation_id,
                                            std::string_view name) {
  auto statement = Query::update()
                       .table(ConversationIden::Table)
                       .value(ConversationIden::Name, name)
                       .and_where(Expr::col(ConversationIden::Table, ConversationIden::Id).eq(conversation_id))
                       .build();
  // An error returns from here; the number of changed rows is not looked at, so an unknown id
  // still ends in ok.
  TRY(conn.execute(statement));
  return xstd::ok();
}

}  // namespace quorvel_ai_chat::db::conversation
