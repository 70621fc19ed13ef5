/*
 * Overwrites the name and content of one prompt in a single UPDATE. Both are written on every
 * call, so a caller changing one must pass the current value of the other; an empty text is stored
 * as empty.
 */
#include "db/prompt/update_prompt.h"

#include "db/prompt/iden.h"
#include "xdb/query/statement.h"

namespace quorvel_ai_chat::db::prompt {

using namespace xdb::query;

xstd::Result<void> update_prompt(xdb::sqlite::Connection& conn, std::int64_t prompt_id, std::string_view name,
                                 std::string_view content) {
  auto statement = Query::update()
                       .table(PromptIden::Table)
                       .value(PromptIden::Name, name)
                       .value(PromptIden::Content, content)
                       .and_where(Expr::col(PromptIden::Table, PromptIden::Id).eq(prompt_id))
                       .build();
  TRY(conn.execute(statement));
  return xstd::ok();
}

}  // namespace quorvel_ai_chat::db::prompt
