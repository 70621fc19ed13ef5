/*
 * Changes the provider of one conversation with a single UPDATE filtered by its id.
 */
#include "db/conversation/update_conversation_provider_id.h"

#include "db/conversation/iden.h"
#include "xdb/query/statement.h"

namespace quorvel_ai_chat::db::conversation {

using namespace xdb::query;

xstd::Result<void> update_conversation_provider_id(xdb::sqlite::Connection& conn, std::int64_t conversation_id,
                                                   std::string_view provider_id) {
  // The provider id is written without a check in this function that such a provider exists.
  auto statement = Query::update()
                       .table(ConversationIden::Table)
                       .value(ConversationIden::ProviderId, provider_id)
                       .and_where(Expr::col(ConversationIden::Table, ConversationIden::Id).eq(conversation_id))
                       .build();
  // TRY returns a failed statement's error to the caller before ok is reached.
  TRY(conn.execute(statement));
  return xstd::ok();
}

}  // namespace quorvel_ai_chat::db::conversation
