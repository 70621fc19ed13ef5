#pragma once
// read_conversation_previews: the sidebar's previews, every conversation
// that is not temporary (a NULL flag counts as not temporary), most
// recently updated first. Runs on the async I/O runtime.

#include <vector>

#include "models/conversation_preview.h"
#include "scheduler/task.h"
#include "xdb/sqlite/pool.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::conversation {

inline constexpr std::string_view kReadPreviewsTarget = "quorvel_ai_chat::db::conversation::read_conversation_previews";

xstd::Result<std::vector<models::ConversationPreview>> read_conversation_previews_on(xdb::sqlite::Connection& conn);
scheduler::Task<xstd::Result<std::vector<models::ConversationPreview>>> read_conversation_previews(xdb::sqlite::Pool pool);

}  // namespace quorvel_ai_chat::db::conversation
