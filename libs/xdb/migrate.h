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

struct MigrateOptions {
  // A database with no step applied yet takes them all in one transaction
  // (one commit for a new file) instead of one each.
  bool one_transaction_when_new { false };
};

// The run is queued on the connection's worker at once; the task yields its result.
scheduler::Task<xstd::Result<void>> migrate(sqlite::PooledConnection& conn, std::vector<MigrationRecord> records,
                                            MigrateOptions options = {});

}  // namespace xdb
