/*
 * Binds the shared flag update to the IsWebSearchEnabled column, so a change to how flags are
 * stored there reaches this setting as well.
 */
#include "db/conversation/update_conversation_is_web_search_enabled.h"

#include "db/conversation/update_conversation_flag.h"

namespace quorvel_ai_chat::db::conversation {

xstd::Result<void> update_conversation_is_web_search_enabled(xdb::sqlite::Connection& conn, std::int64_t conversation_id,
                                                             bool is_web_search_enabled) {
  return update_conversation_flag(conn, conversation_id, ConversationIden::IsWebSearchEnabled, is_web_search_enabled);
}

}  // namespace quorvel_ai_chat::db::conversation
