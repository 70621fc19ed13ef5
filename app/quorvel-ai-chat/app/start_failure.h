#pragma once
// The texts of a start that cannot go on, shown in the launch failure box:
// what failed and why, the file or folder it concerns, and what the user
// can do about it.
//
//   return xstd::error(database_failure_text(db_path, error));

#include <filesystem>
#include <string>

#include "xstd/error.h"

namespace quorvel_ai_chat::app {

// The main database could not be opened or brought up to date.
std::string database_failure_text(const std::filesystem::path& file, const xstd::Error& error);

// The settings folder cannot be made or written.
std::string settings_folder_failure_text(const std::filesystem::path& folder, const xstd::Error& error);

}  // namespace quorvel_ai_chat::app
