#pragma once
// The start-up's database step: creates the folder "db" in the data folder
// (both private, 0700), opens (or creates) "main.sqlite", runs the schema
// migrations over one pooled connection and returns the pool for the
// MainDB global. The program cannot start without it: open_main_db returns
// what stood in the way (a folder that cannot be made, a file that is not a
// database, can only be read, was migrated by a newer program, a full disk),
// for the start-up to tell the user; a step that fails writes nothing.
//
// The start-up's main thread waits for the whole step; the database work
// itself runs on the pool's connection workers.

#include <filesystem>

#include "db/main_db.h"
#include "xdb/init.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db {

xstd::Result<main_db::MainDB> open_main_db(const std::filesystem::path& data_dir, const xdb::InitOptions& options = {});

// The same for those that need the database to be there (tests, tools):
// a failure stops the program ("main db should be initialized: ...").
// In the application's data folder ("quorvel-ai-chat" in the data base).
main_db::MainDB xinit();
// In the given data folder.
main_db::MainDB xinit(const std::filesystem::path& data_dir, const xdb::InitOptions& options = {});

}  // namespace quorvel_ai_chat::db
