#pragma once
// PromptIden: the table "prompts" and its columns, the only source of their
// names in statements and row reads.

#include <cstdint>
#include <string_view>

namespace quorvel_ai_chat::db::prompt {

enum class PromptIden : std::uint8_t { Table, Id, Name, Content, UpdatedAt, CreatedAt };

std::string_view iden_text(PromptIden iden);
inline std::string_view to_string(PromptIden iden) { return iden_text(iden); }

}  // namespace quorvel_ai_chat::db::prompt
