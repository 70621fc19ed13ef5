#pragma once
// MainDB: the pool of the main database "main.sqlite", held by the
// application as a global. Copies of the pool handle are cheap and all refer
// to the same pool.
//
// At quit the pool is closed: no connection is handed out any more, idle ones
// close at once and leased ones when they come back (Pool::close_with).

#include <filesystem>

#include "xdb/sqlite/pool.h"

namespace quorvel_ai_chat::db::main_db {

struct MainDB {
  xdb::sqlite::Pool pool;
};

// "main.sqlite" in the folder "db" of the data folder.
std::filesystem::path main_db_path(const std::filesystem::path& data_dir);

}  // namespace quorvel_ai_chat::db::main_db
