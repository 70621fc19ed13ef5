/*
 * Builds a single UPDATE that writes a thread's reasoning effort to the row with the given id, and
 * hands an execution error back to the caller.
 */
#include "db/thread/update_thread_reasoning_effort.h"

#include "app/xhelper/row/row.h"
#include "db/thread/iden.h"
#include "xdb/query/statement.h"

namespace quorvel_ai_chat::db::thread {

using namespace xdb::query;

xstd::Result<void> update_thread_reasoning_effort(xdb::sqlite::Connection& conn, std::int64_t thread_id,
                                                  const std::optional<xstd::SharedString>& reasoning_effort) {
  auto statement = Query::update()
                       .table(ThreadIden::Table)
                       .value(ThreadIden::ReasoningEffort, app::xhelper::row::text_or_null(reasoning_effort))
                       .and_where(Expr::col(ThreadIden::Table, ThreadIden::Id).eq(thread_id))
                       .build();
  // An id that matches no row also ends in ok, since the outcome is not inspected further.
  TRY(conn.execute(statement));
  return xstd::ok();
}

}  // namespace quorvel_ai_chat::db::thread
