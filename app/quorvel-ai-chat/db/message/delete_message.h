#pragma once
// Deleting one message: its row, then the stored files it named (rows before
// files, with the pending-removals note of db/stored_files.h). A message
// that no row holds any more is not an error.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::message {

inline constexpr std::string_view kDeleteMessageTarget = "quorvel_ai_chat::db::message::delete_message";

xstd::Result<void> delete_message(xdb::sqlite::Connection& conn, const std::filesystem::path& files_dir,
                                  std::int64_t message_id);

}  // namespace quorvel_ai_chat::db::message
