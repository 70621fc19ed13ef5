/*
 * Writes what a streamed reply fills in on its message row: content with token count, and the
 * provider's id for the message. Both functions build one UPDATE keyed by row id and run it on the
 * caller's connection, with no transaction of their own. A failed statement goes back to the
 * caller through TRY.
 */
#include "db/message/update_message.h"

#include "db/message/content_column.h"
#include "db/message/iden.h"
#include "xdb/query/statement.h"

namespace quorvel_ai_chat::db::message {

using namespace xdb::query;

xstd::Result<void> update_message_content(xdb::sqlite::Connection& conn, std::int64_t message_id,
                                          const std::optional<ai::Content>& content,
                                          std::optional<std::int64_t> token_count) {
  // A long reply is saved every second: its text is serialized once and
  // moved on from there, never copied.
  UpdateStatement update = Query::update();
  // Both columns are set on each call, so a save without a token count replaces an earlier count
  // instead of keeping it.
  update.table(MessageIden::Table)
      .value(MessageIden::Content, content_column(content))
      .value(MessageIden::TokenCount, token_count)
      .and_where(Expr::col(MessageIden::Table, MessageIden::Id).eq(message_id));
  TRY(conn.execute(std::move(update).build()));
  return xstd::ok();
}

xstd::Result<void> update_message_provider_message_id(xdb::sqlite::Connection& conn, std::int64_t message_id,
                                                      const std::optional<xstd::SharedString>& provider_message_id) {
  std::optional<std::string> id;
  // Absent stays nullopt, which is still bound, so it clears a stored id.
  if (provider_message_id) id = std::string(provider_message_id->view());
  auto statement = Query::update()
                       .table(MessageIden::Table)
                       .value(MessageIden::ProviderMessageId, id)
                       .and_where(Expr::col(MessageIden::Table, MessageIden::Id).eq(message_id))
                       .build();
  TRY(conn.execute(statement));
  return xstd::ok();
}

}  // namespace quorvel_ai_chat::db::message
