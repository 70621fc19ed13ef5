/*
 * Packs the records and the caller's option into a Migrator and gives it to the leased
 * connection's run, whose callback calls sqlite::run_migrations.
 */
#include "xdb/migrate.h"

#include "xlog/xlog.h"

namespace xdb {

scheduler::Task<xstd::Result<void>> migrate(sqlite::PooledConnection& conn, std::vector<MigrationRecord> records,
                                            MigrateOptions options) {
  XLOG_DEBUG("xdb::migrate", "xdb::migrate");
  sqlite::Migrator migrator;
  migrator.migrations = std::move(records);
  migrator.ignore_missing = false;
  migrator.locking = true;
  migrator.no_tx = false;
  migrator.one_transaction_when_new = options.one_transaction_when_new;
  // The lambda owns the migrator, since the queued run may start after this function's locals are
  // gone.
  return conn.run([migrator = std::move(migrator)](sqlite::Connection& c) { return sqlite::run_migrations(c, migrator); });
}

}  // namespace xdb
