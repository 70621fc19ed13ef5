#pragma once
// Deleting one thread: its row (its messages go with it through the foreign
// key's cascade), then the stored files its messages named (rows before
// files, with the pending-removals note of db/stored_files.h). A thread that
// no row holds any more is not an error.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::thread {

inline constexpr std::string_view kDeleteThreadTarget = "quorvel_ai_chat::db::thread::delete_thread";

xstd::Result<void> delete_thread(xdb::sqlite::Connection& conn, const std::filesystem::path& files_dir,
                                 std::int64_t thread_id);

}  // namespace quorvel_ai_chat::db::thread
