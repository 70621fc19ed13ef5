#pragma once
// The start-up's database step: creates the folder "db" in the data folder
// (both private, 0700),
// opens (or creates) "main.sqlite", runs the schema migrations over one
// pooled connection and returns the pool for the MainDB global. The program
// cannot start without it: any failure stops it ("db dir should be
// created", "main db should be initialized: ...").
//
// The start-up's main thread waits for the whole step; the database work
// itself runs on the pool's connection workers.

#include <filesystem>

#include "db/main_db.h"
#include "xdb/init.h"

namespace quorvel_ai_chat::db {

// In the application's data folder ("quorvel-ai-chat" in the data base).
main_db::MainDB xinit();
// In the given data folder.
main_db::MainDB xinit(const std::filesystem::path& data_dir, const xdb::InitOptions& options = {});

}  // namespace quorvel_ai_chat::db
