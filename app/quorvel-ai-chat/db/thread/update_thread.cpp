/*
 * Overwrites the settings of the row whose id matches, without reading the stored values first.
 */
#include "db/thread/update_thread.h"

#include "app/xhelper/row/row.h"
#include "db/thread/iden.h"
#include "xdb/query/statement.h"

namespace quorvel_ai_chat::db::thread {

using namespace xdb::query;
using app::xhelper::row::text_or_null;

// The caller must pass a complete row, because there is no merging: a ThreadRow with only its id
// and temperature set clears the other ten settings. The conversation_id in it is ignored, so a
// thread cannot be moved to another conversation this way.
xstd::Result<void> update_thread(xdb::sqlite::Connection& conn, const ThreadRow& t) {
  auto statement = Query::update()
                       .table(ThreadIden::Table)
                       .value(ThreadIden::ProviderId, text_or_null(t.provider_id))
                       .value(ThreadIden::ModelId, text_or_null(t.model_id))
                       .value(ThreadIden::MessageContextLimit, t.message_context_limit)
                       .value(ThreadIden::SystemPrompt, text_or_null(t.system_prompt))
                       .value(ThreadIden::OutputTokenLimit, t.output_token_limit)
                       .value(ThreadIden::Temperature, t.temperature)
                       .value(ThreadIden::PresencePenalty, t.presence_penalty)
                       .value(ThreadIden::FrequencyPenalty, t.frequency_penalty)
                       .value(ThreadIden::TopP, t.top_p)
                       .value(ThreadIden::TopK, t.top_k)
                       .value(ThreadIden::ReasoningEffort, text_or_null(t.reasoning_effort))
                       .and_where(Expr::col(ThreadIden::Table, ThreadIden::Id).eq(t.id))
                       .build();
  // Only an error is passed on; whatever else execute returns is dropped.
  TRY(conn.execute(statement));
  return xstd::ok();
}

}  // namespace quorvel_ai_chat::db::thread
