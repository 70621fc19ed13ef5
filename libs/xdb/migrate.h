#pragma once
// xdb::migrate: runs the ordered migration records over one leased
// connection of the pool; every statement of the run, the runner's
// bookkeeping included, goes over it. Returns the runner's error unchanged.
//
#include <vector>

#include "scheduler/task.h"

#include "xdb/migration.h"
#include "xdb/sqlite/pool.h"
#include "xstd/result.h"

namespace xdb {

// The run is queued on the connection's worker at once; the task yields its result.
scheduler::Task<xstd::Result<void>> migrate(sqlite::PooledConnection& conn, std::vector<MigrationRecord> records);

}  // namespace xdb
