#pragma once
// update_thread: writes a thread's eleven settings columns from a copy of
// its row in one UPDATE (every value bound, absent ones as NULL); the ids,
// "created_at" and "updated_at" stay as they are. No row with the id is
// not an error.

#include "db/thread/thread_row.h"
#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::thread {

xstd::Result<void> update_thread(xdb::sqlite::Connection& conn, const ThreadRow& thread);

}  // namespace quorvel_ai_chat::db::thread
