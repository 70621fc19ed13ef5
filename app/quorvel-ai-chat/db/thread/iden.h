#pragma once
// ThreadIden: the table "threads" and its columns, the only source of their
// names in statements and row reads.

#include <cstdint>
#include <string_view>

namespace quorvel_ai_chat::db::thread {

enum class ThreadIden : std::uint8_t {
  Table,
  Id,
  ConversationId,
  ProviderId,
  ModelId,
  MessageContextLimit,
  OutputTokenLimit,
  Temperature,
  PresencePenalty,
  FrequencyPenalty,
  TopP,
  TopK,
  SystemPrompt,
  ReasoningEffort,
  UpdatedAt,
  CreatedAt,
};

std::string_view iden_text(ThreadIden iden);
inline std::string_view to_string(ThreadIden iden) { return iden_text(iden); }

}  // namespace quorvel_ai_chat::db::thread
