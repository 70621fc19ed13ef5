/*
 * Inserts one prompt and gets its new id from the same statement through RETURNING, so no second
 * query is needed to find it.
 */
#include "db/prompt/create_prompt.h"

#include "app/xhelper/row/row.h"
#include "db/prompt/iden.h"
#include "xdb/query/statement.h"

namespace quorvel_ai_chat::db::prompt {

using namespace xdb::query;

xstd::Result<std::int64_t> create_prompt(xdb::sqlite::Connection& conn, std::string_view name, std::string_view content) {
  auto statement = Query::insert()
                       .into_table(PromptIden::Table)
                       .columns({PromptIden::Name, PromptIden::Content})
                       .values({xdb::sqlite::Value(name), xdb::sqlite::Value(content)})
                       .returning_col(PromptIden::Id)
                       .build();
  // A successful insert of one row returns exactly one, so a missing row counts as an error here.
  auto row = TRY(conn.fetch_one(statement));
  return app::xhelper::row::get_i64(row, PromptIden::Id);
}

}  // namespace quorvel_ai_chat::db::prompt
