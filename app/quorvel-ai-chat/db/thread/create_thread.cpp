/*
 * Builds one INSERT from the settings and reads the new id back from the same statement.
 */
#include "db/thread/create_thread.h"

#include "app/xhelper/row/row.h"
#include "db/thread/iden.h"
#include "xdb/query/statement.h"

namespace quorvel_ai_chat::db::thread {

using namespace xdb::query;

using app::xhelper::row::text_or_null;

xstd::Result<std::int64_t> create_thread(xdb::sqlite::Connection& conn, std::int64_t conversation_id,
                                         const ThreadSettings& s) {
  // Columns and values pair by position, twelve of each, so a new setting must take the same place
  // in both lists. "updated_at" and "created_at" are not named, which leaves them to the table's
  // own defaults.
  auto statement =
      Query::insert()
          .into_table(ThreadIden::Table)
          .columns({ ThreadIden::ConversationId, ThreadIden::ProviderId, ThreadIden::ModelId, ThreadIden::ReasoningEffort,
                     ThreadIden::SystemPrompt, ThreadIden::MessageContextLimit, ThreadIden::OutputTokenLimit,
                     ThreadIden::Temperature, ThreadIden::PresencePenalty, ThreadIden::FrequencyPenalty, ThreadIden::TopP,
                     ThreadIden::TopK })
          .values({ conversation_id, text_or_null(s.provider_id), text_or_null(s.model_id),
                    text_or_null(s.reasoning_effort), text_or_null(s.system_prompt), s.message_context_limit,
                    s.output_token_limit, s.temperature, s.presence_penalty, s.frequency_penalty, s.top_p, s.top_k })
          .returning_col(ThreadIden::Id)
          .build();
  // RETURNING makes the insert yield a row, which is why it is fetched and not just executed.
  auto row = TRY(conn.fetch_one(statement));
  return app::xhelper::row::get_i64(row, ThreadIden::Id);
}

}  // namespace quorvel_ai_chat::db::thread
