/*
 * Maps each MessageIden enumerator to its name in SQL.
 */
#include "db/message/iden.h"

#include "xstd/panic.h"

namespace quorvel_ai_chat::db::message {

std::string_view iden_text(MessageIden iden) {
  // Leaving out a default case lets a compiler with switch warnings point out an enumerator that
  // has no name here.
  switch (iden) {
    case MessageIden::Table: return "messages";
    case MessageIden::Id: return "id";
    case MessageIden::ThreadId: return "thread_id";
    case MessageIden::Role: return "role";
    case MessageIden::Content: return "content";
    case MessageIden::IsPinned: return "is_pinned";
    case MessageIden::ProviderMessageId: return "provider_message_id";
    case MessageIden::TokenCount: return "token_count";
    case MessageIden::UpdatedAt: return "updated_at";
    case MessageIden::CreatedAt: return "created_at";
  }
  // Reached only by a value outside the enumerators, such as one from a bad cast.
  xstd::panic("unknown MessageIden value");
}

}  // namespace quorvel_ai_chat::db::message
