/*
 * Maps each ThreadIden value to the SQL name the query builder and row reads use; the strings must
 * match the stored schema exactly, because a changed one breaks reads and writes alike.
 */
#include "db/thread/iden.h"

#include "xstd/panic.h"

namespace quorvel_ai_chat::db::thread {

std::string_view iden_text(ThreadIden iden) {
  switch (iden) {
    case ThreadIden::Table: return "threads";
    case ThreadIden::Id: return "id";
    case ThreadIden::ConversationId: return "conversation_id";
    case ThreadIden::ProviderId: return "provider_id";
    case ThreadIden::ModelId: return "model_id";
    case ThreadIden::MessageContextLimit: return "message_context_limit";
    case ThreadIden::OutputTokenLimit: return "output_token_limit";
    case ThreadIden::Temperature: return "temperature";
    case ThreadIden::PresencePenalty: return "presence_penalty";
    case ThreadIden::FrequencyPenalty: return "frequency_penalty";
    case ThreadIden::TopP: return "top_p";
    case ThreadIden::TopK: return "top_k";
    case ThreadIden::SystemPrompt: return "system_prompt";
    case ThreadIden::ReasoningEffort: return "reasoning_effort";
    case ThreadIden::UpdatedAt: return "updated_at";
    case ThreadIden::CreatedAt: return "created_at";
  }
  // Reached only by a value outside the enumerators, such as 16 cast to ThreadIden. Without a
  // default case, compilers can warn about an enumerator left out above.
  xstd::panic("unknown ThreadIden value");
}

}  // namespace quorvel_ai_chat::db::thread
