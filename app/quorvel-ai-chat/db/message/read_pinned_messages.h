#pragma once
// read_pinned_messages: every bookmarked message, in the
// database's natural order. Token count and provider message id are not
// selected, so both are absent. Runs on the async I/O runtime.

#include <vector>

#include "models/message/message.h"
#include "scheduler/task.h"
#include "xdb/sqlite/pool.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::message {

inline constexpr std::string_view kReadPinnedTarget = "quorvel_ai_chat::db::message::read_pinned_messages";

xstd::Result<std::vector<models::message::Message>> read_pinned_messages_on(xdb::sqlite::Connection& conn);
scheduler::Task<xstd::Result<std::vector<models::message::Message>>> read_pinned_messages(xdb::sqlite::Pool pool);

}  // namespace quorvel_ai_chat::db::message
