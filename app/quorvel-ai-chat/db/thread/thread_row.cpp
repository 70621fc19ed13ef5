/*
 * Converts one database row into a ThreadRow, looking each field up by its column name, so the
 * order of the SELECT list does not matter. The thirteen columns read here are those
 * read_thread_rows_on selects; a field added here needs its column there as well.
 */
#include "db/thread/thread_row.h"

#include "app/xhelper/row/row.h"
#include "db/thread/iden.h"

namespace quorvel_ai_chat::db::thread {

namespace row = app::xhelper::row;

ThreadRow thread_row_from_row(const xdb::sqlite::Row& r) {
  ThreadRow t;
  t.id = row::get_i64(r, ThreadIden::Id);
  t.conversation_id = row::get_i64(r, ThreadIden::ConversationId);
  // The settings stay optional: a NULL "temperature", for example, becomes an empty optional,
  // which stays distinct from a stored 0.0.
  t.provider_id = row::option_string_into_shared_string(row::try_get_option_string(r, ThreadIden::ProviderId));
  t.model_id = row::option_string_into_shared_string(row::try_get_option_string(r, ThreadIden::ModelId));
  t.reasoning_effort = row::option_string_into_shared_string(row::try_get_option_string(r, ThreadIden::ReasoningEffort));
  t.message_context_limit = row::try_get_option_i64(r, ThreadIden::MessageContextLimit);
  t.system_prompt = row::option_string_into_shared_string(row::try_get_option_string(r, ThreadIden::SystemPrompt));
  t.output_token_limit = row::try_get_option_i64(r, ThreadIden::OutputTokenLimit);
  t.temperature = row::try_get_option_f64(r, ThreadIden::Temperature);
  t.presence_penalty = row::try_get_option_f64(r, ThreadIden::PresencePenalty);
  t.frequency_penalty = row::try_get_option_f64(r, ThreadIden::FrequencyPenalty);
  t.top_p = row::try_get_option_f64(r, ThreadIden::TopP);
  t.top_k = row::try_get_option_i64(r, ThreadIden::TopK);
  return t;
}

}  // namespace quorvel_ai_chat::db::thread
