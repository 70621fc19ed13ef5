#pragma once
// MessageIden: the table "messages" and its columns, the only source of
// their names in statements and row reads.

#include <cstdint>
#include <string_view>

namespace quorvel_ai_chat::db::message {

enum class MessageIden : std::uint8_t {
  Table,
  Id,
  ThreadId,
  Role,
  Content,
  IsPinned,
  ProviderMessageId,
  TokenCount,
  UpdatedAt,
  CreatedAt,
};

std::string_view iden_text(MessageIden iden);
inline std::string_view to_string(MessageIden iden) { return iden_text(iden); }

}  // namespace quorvel_ai_chat::db::message
