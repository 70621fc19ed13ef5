#pragma once
// The message row reader: one row of "messages" into a Message value. It
// stops the program only where a required read does ("id", "thread_id",
// "role"); a malformed "content", "is_pinned", "provider_message_id" or
// "token_count" never fails a row. A content column that does not read as
// content JSON becomes a text content holding the column text unchanged; a
// NULL one is no content.

#include <filesystem>
#include <optional>
#include <vector>

#include "ai/message_content.h"
#include "models/message/message.h"
#include "xdb/sqlite/connection.h"
#include "xdb/sqlite/row.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::message {

models::message::Message message_from_row(const xdb::sqlite::Row& row);

// Every row in order; the rows are released as they are read.
std::vector<models::message::Message> collect_messages_from_rows(std::vector<xdb::sqlite::Row> rows);

// The messages of a query's rows in order, each read as the statement
// steps (no row is kept).
xstd::Result<std::vector<models::message::Message>> read_message_rows(xdb::sqlite::Connection& conn,
                                                                      const xdb::sqlite::Statement& statement);

// The rest of `path` below `dir` (compared component by component); none
// when the path does not lie inside it.
std::optional<std::filesystem::path> path_inside(const std::filesystem::path& path, const std::filesystem::path& dir);

// File parts whose path lies inside `old_dir` (compared component by
// component) move to the same place inside `new_dir`; everything else stays.
void rebase_file_paths(ai::Content& content, const std::filesystem::path& old_dir, const std::filesystem::path& new_dir);

}  // namespace quorvel_ai_chat::db::message
