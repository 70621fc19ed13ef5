/*
 * Builds a single INSERT that hands back the new row's id, so no second query is needed to learn
 * it. The result goes straight to the caller, and a failed statement is returned as the error.
 */
#include "db/conversation/create_conversation.h"

#include "app/xhelper/row/row.h"
#include "db/conversation/iden.h"
#include "xdb/query/statement.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::db::conversation {

using namespace xdb::query;

xstd::Result<std::int64_t> create_conversation(xdb::sqlite::Connection& conn,
                                               const std::optional<xstd::SharedString>& provider_id,
                                               std::optional<bool> is_temporary, std::optional<bool> is_web_search_enabled) {
  XLOG_DEBUG("quorvel_ai_chat::db::conversation::create_conversation", "create_conversation, provider_id={}",
             provider_id ? "Some(" + provider_id->debug() + ")" : std::string("None"));
  // Values are matched to columns by position, so both lists must keep the same order. An absent
  // provider id has to be turned into an explicit NULL here.
  auto statement =
      Query::insert()
          .into_table(ConversationIden::Table)
          .columns({ ConversationIden::ProviderId, ConversationIden::IsTemporary, ConversationIden::IsWebSearchEnabled })
          .values({ provider_id ? xdb::sqlite::Value(provider_id->view()) : xdb::sqlite::Value::null(), is_temporary,
                    is_web_search_enabled })
          .returning_col(ConversationIden::Id)
          .build();
  auto row = TRY(conn.fetch_one(statement));
  return app::xhelper::row::get_i64(row, ConversationIden::Id);
}

}  // namespace quorvel_ai_chat::db::conversation
