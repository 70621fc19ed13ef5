#pragma once
// The conversation-preview row reader: one row of "conversations" into the
// sidebar's ConversationPreview. Line feeds are removed from the name.

#include "models/conversation_preview.h"
#include "xdb/sqlite/row.h"

namespace quorvel_ai_chat::db::conversation {

models::ConversationPreview conversation_preview_from_row(const xdb::sqlite::Row& row);

}  // namespace quorvel_ai_chat::db::conversation
