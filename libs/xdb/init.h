#pragma once
// xdb::init: opens the application's database at start-up, creating the file
// when it is missing, and returns a connection pool over it with foreign keys
// enforced and WAL journal mode set on every connection.
//
// Stops the program when the path is not valid UTF-8 ("db path should be
// converted to str") or when the pool cannot connect ("db should be
// connected before the app can start"); returns "error: ..." when creating
// the file fails.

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
