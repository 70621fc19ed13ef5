#pragma once
// read_messages_by_thread_ids: every message of the given threads, by thread
// id and, within a thread, in id order (the order they were written).

#include <cstdint>
#include <span>
#include <vector>

#include "models/message/message.h"
#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::message {

xstd::Result<std::vector<models::message::Message>> read_messages_by_thread_ids(xdb::sqlite::Connection& conn,
                                                                               std::span<const std::int64_t> thread_ids);

}  // namespace quorvel_ai_chat::db::message
