#pragma once
// ConversationIden: the table "conversations" and its columns, the only
// source of their names in statements and row reads.

#include <cstdint>
#include <string_view>

namespace quorvel_ai_chat::db::conversation {

enum class ConversationIden : std::uint8_t {
  Table,
  Id,
  Name,
  ProviderId,
  IsPinned,
  IsTemporary,
  IsWebSearchEnabled,
  UpdatedAt,
  CreatedAt,
};

std::string_view iden_text(ConversationIden iden);
inline std::string_view to_string(ConversationIden iden) { return iden_text(iden); }

}  // namespace quorvel_ai_chat::db::conversation
