#pragma once
// xdb::init: opens the application's database at start-up, creating the file
// when it is missing, and returns a connection pool over it with foreign keys
// enforced and WAL journal mode set on every connection.
//
// Stops the program when the path is not valid UTF-8 ("db path should be
// converted to str"). Returns "error: ..." when creating the file fails, and
// the driver's error when the pool cannot connect (a file that is not a
// database, can only be read, is locked): the start-up tells the user, who
// can do something about each.

#include <filesystem>

#include "scheduler/task.h"
#include "xdb/sqlite/pool.h"
#include "xstd/result.h"

namespace xdb {

struct InitOptions {
  sqlite::PoolOptions pool;
  std::chrono::milliseconds busy_timeout { 5000 };
};

scheduler::Task<xstd::Result<sqlite::Pool>> init(std::filesystem::path db_path, InitOptions options = {});

}  // namespace xdb
