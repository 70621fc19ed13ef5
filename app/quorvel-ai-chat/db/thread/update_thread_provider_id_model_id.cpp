/*
 * Changes a thread's provider and model together in one UPDATE, so the pair cannot be left half
 * written, and its other settings keep their values.
 */
#include "db/thread/update_thread_provider_id_model_id.h"

#include "db/thread/iden.h"
#include "xdb/query/statement.h"

namespace quorvel_ai_chat::db::thread {

using namespace xdb::query;

xstd::Result<void> update_thread_provider_id_model_id(xdb::sqlite::Connection& conn, std::int64_t thread_id,
                                                      std::string_view provider_id, std::string_view model_id) {
  // Both views are bound as given, without text_or_null, so this function cannot reset either
  // column to NULL.
  auto statement = Query::update()
                       .table(ThreadIden::Table)
                       .value(ThreadIden::ProviderId, provider_id)
                       .value(ThreadIden::ModelId, model_id)
                       .and_where(Expr::col(ThreadIden::Table, ThreadIden::Id).eq(thread_id))
                       .build();
  TRY(conn.execute(statement));
  return xstd::ok();
}

}  // namespace quorvel_ai_chat::db::thread
