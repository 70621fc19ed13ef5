/*
 * Deletes one prompt by its id with a single statement, after logging the request. The row is gone
 * for good, with no flag or copy kept, and the outcome does not say whether a row matched.
 */
#include "db/prompt/delete_prompt.h"

#include "db/prompt/iden.h"
#include "xdb/query/statement.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::db::prompt {

using namespace xdb::query;

xstd::Result<void> delete_prompt(xdb::sqlite::Connection& conn, std::int64_t prompt_id) {
  XLOG_DEBUG("quorvel_ai_chat::db::prompt::delete_prompt", "delete_prompt, prompt_id={}", prompt_id);
  auto statement = Query::delete_()
                       .from_table(PromptIden::Table)
                       .and_where(Expr::col(PromptIden::Table, PromptIden::Id).eq(prompt_id))
                       .build();
  TRY(conn.execute(statement));
  return xstd::ok();
}

}  // namespace quorvel_ai_chat::db::prompt
