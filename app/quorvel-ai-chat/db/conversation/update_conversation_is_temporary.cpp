/*
 * Binds the shared flag update to the IsTemporary column; the statement, the NULL for false and
 * the error result all come from that function.
 */
#include "db/conversation/update_conversation_is_temporary.h"

#include "db/conversation/update_conversation_flag.h"

namespace quorvel_ai_chat::db::conversation {

xstd::Result<void> update_conversation_is_temporary(xdb::sqlite::Connection& conn, std::int64_t conversation_id,
                                                    bool is_temporary) {
  return update_conversation_flag(conn, conversation_id, ConversationIden::IsTemporary, is_temporary);
}

}  // namespace quorvel_ai_chat::db::conversation
