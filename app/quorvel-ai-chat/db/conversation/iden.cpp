/*
 * Maps each enumerator to its SQL name. These texts must match the database schema exactly, since
 * statements and row reads both use them.
 */
#include "db/conversation/iden.h"

#include "xstd/panic.h"

namespace quorvel_ai_chat::db::conversation {

std::string_view iden_text(ConversationIden iden) {
  switch (iden) {
    case ConversationIden::Table: return "conversations";
    case ConversationIden::Id: return "id";
    case ConversationIden::Name: return "name";
    case ConversationIden::ProviderId: return "provider_id";
    case ConversationIden::IsPinned: return "is_pinned";
    case ConversationIden::IsTemporary: return "is_temporary";
    case ConversationIden::IsWebSearchEnabled: return "is_web_search_enabled";
    case ConversationIden::UpdatedAt: return "updated_at";
    case ConversationIden::CreatedAt: return "created_at";
  }
  // Reached only by a value outside the listed cases. The switch has no default, so compilers can
  // warn when a new enumerator lacks its name.
  xstd::panic("unknown ConversationIden value");
}

}  // namespace quorvel_ai_chat::db::conversation
