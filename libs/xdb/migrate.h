#pragma once
// xdb::migrate: runs the ordered migration records over one leased
// connection of the pool; every statement of the run, the runner's
// bookkeeping included, goes over it. Returns the runner's error unchanged.
//
// Blocking until the async runtime lands: call it off the pool's workers.

#include <vector>

#include "xdb/migration.h"
#include "xdb/sqlite/pool.h"
#include "xstd/result.h"

namespace xdb {

xstd::Result<void> migrate(sqlite::PooledConnection& conn, std::vector<MigrationRecord> records);

}  // namespace xdb
