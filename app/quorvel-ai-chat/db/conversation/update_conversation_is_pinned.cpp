/*
 * Binds the shared flag update to the IsPinned column and hands its result, errors included,
 * straight back to the caller.
 */
#include "db/conversation/update_conversation_is_pinned.h"

#include "db/conversation/update_conversation_flag.h"

namespace quorvel_ai_chat::db::conversation {

xstd::Result<void> update_conversation_is_pinned(xdb::sqlite::Connection& conn, std::int64_t conversation_id, bool is_pinned) {
  return update_conversation_flag(conn, conversation_id, ConversationIden::IsPinned, is_pinned);
}

}  // namespace quorvel_ai_chat::db::conversation
