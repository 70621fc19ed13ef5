/*
 * Turns a message's fields into column values, inserts them as one row and reads the new id from
 * the row that the INSERT itself returns.
 */
#include "db/message/create_message.h"

#include "app/xhelper/row/row.h"
#include "db/message/content_column.h"
#include "db/message/iden.h"
#include "xdb/query/statement.h"

namespace quorvel_ai_chat::db::message {

using namespace xdb::query;

xstd::Result<std::int64_t> create_message(xdb::sqlite::Connection& conn, std::int64_t thread_id,
                                          const std::optional<ai::Content>& content,
                                          models::message::MessageRole role, std::optional<std::int64_t> token_count) {
  // Values match the column list by position, so the two lists must change together.
  auto statement = Query::insert()
                       .into_table(MessageIden::Table)
                       .columns({ MessageIden::ThreadId, MessageIden::Role, MessageIden::Content, MessageIden::TokenCount })
                       .values({ thread_id, models::message::message_role_text(role), content_column(content), token_count })
                       .returning_col(MessageIden::Id)
                       .build();
  // The statement yields a row because of RETURNING, so it is fetched, not just executed; no
  // second query is needed for the id.
  auto row = TRY(conn.fetch_one(statement));
  return app::xhelper::row::get_i64(row, MessageIden::Id);
}

}  // namespace quorvel_ai_chat::db::message
