/*
 * Brings a database up to the program's list of schema steps, with one bookkeeping row per applied
 * step. run_migrations reads the rows first: an unsuccessful or unknown one ends the run before a
 * step runs, while checksums are compared as the loop reaches each step. A database with no
 * recorded step can go through apply_all, which runs the whole list in one transaction; otherwise
 * apply runs each step not yet recorded. Both paths write the row through record once the
 * statements have succeeded.
 */
#include "xdb/sqlite/migrator.h"

#include <algorithm>
#include <chrono>
#include <map>

#include <fmt/format.h>

namespace xdb::sqlite {

namespace {

// IF NOT EXISTS lets this run on each start. Inside the transaction of apply_all the table is
// rolled back with the steps when one fails.
xstd::Result<void> ensure_table(Connection& conn) {
  TRY(conn.execute(Statement(Sql("CREATE TABLE IF NOT EXISTS \"_xdb_migrations\" ( "
                                 "\"version\" BIGINT PRIMARY KEY, "
                                 "\"description\" TEXT NOT NULL, "
                                 "\"installed_on\" TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                                 "\"success\" BOOLEAN NOT NULL, "
                                 "\"checksum\" BLOB NOT NULL, "
                                 "\"execution_time\" BIGINT NOT NULL )"))));
  return xstd::ok();
}

// Writes success as TRUE, so call it after the step's statements have succeeded. installed_on is
// left to its column default.
xstd::Result<void> record(Connection& conn, const Migration& migration, std::int64_t execution_time) {
  Blob checksum;
  checksum.bytes.assign(migration.checksum.begin(), migration.checksum.end());
  TRY(conn.execute(Statement(Sql("INSERT INTO \"_xdb_migrations\" "
                                 "(\"version\", \"description\", \"success\", \"checksum\", \"execution_time\") "
                                 "VALUES (?, ?, TRUE, ?, ?)"),
                             { migration.version, std::string(migration.description), std::move(checksum), execution_time })));
  return xstd::ok();
}

// The original error stays in the chain as the cause, so sqlite_code_of can still find the SQLite
// code behind the version text.
xstd::Error step_failed(const Migration& migration, xstd::Error error) {
  return xstd::Error(fmt::format("while executing migration {}", migration.version)).with_cause(std::move(error));
}

// Every step and its bookkeeping row in one transaction; each row records
// the time its own statements took.
xstd::Result<void> apply_all(Connection& conn, const Migrator& migrator, bool create_table) {
  // NOTE: on a new file, taking the write lock is the first step of creating the table.
  auto begun = conn.begin();
  // Failing to get the write lock is worded like a failed table creation, so both give the same
  // context.
  if (begun.is_error() && create_table) {
    xstd::Error error = std::move(begun).error();
    error.add_context("while creating the migration table");
    return error;
  }
  // Each early return below destroys tx without a commit, which rolls back the table, the earlier
  // steps and their rows together.
  auto tx = TRY(std::move(begun));
  if (create_table) TRY(ensure_table(conn).context("while creating the migration table"));
  for (const auto& migration : migrator.migrations) {
    auto started = std::chrono::steady_clock::now();
    auto executed = conn.execute_script(Sql::program_text(migration.sql));
    if (executed.is_error()) return step_failed(migration, std::move(executed).error());
    auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
    auto recorded = record(conn, migration, static_cast<std::int64_t>(elapsed.count()));
    if (recorded.is_error()) return step_failed(migration, std::move(recorded).error());
    if (migrator.before_commit) migrator.before_commit(migration.version);
  }
  // Nothing is kept before this point: if step 3 of 5 fails, steps 1 and 2 are undone too.
  return tx.commit();
}

// Runs one step, in its own transaction unless the migrator or the step sets no_tx. Without a
// transaction, a failure leaves the statements that already ran in place and writes no row.
xstd::Result<void> apply(Connection& conn, const Migrator& migrator, const Migration& migration) {
  auto started = std::chrono::steady_clock::now();
  bool in_tx = !(migrator.no_tx || migration.no_tx);
  std::optional<Transaction> tx;
  if (in_tx) tx.emplace(TRY(conn.begin()));
  TRY(conn.execute_script(Sql::program_text(migration.sql)));
  // The full time is unknown until the commit is done, so -1 holds its place until the UPDATE
  // below.
  TRY(record(conn, migration, -1));
  if (migrator.before_commit) migrator.before_commit(migration.version);
  if (tx) TRY(tx->commit());
  auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
  // Runs after the commit so that the time includes it. If this fails the step is still applied,
  // and a later run skips it with -1 left in the row.
  TRY(conn.execute(Statement(Sql("UPDATE \"_xdb_migrations\" SET \"execution_time\" = ? WHERE \"version\" = ?"),
                             { static_cast<std::int64_t>(elapsed.count()), migration.version })));
  return xstd::ok();
}

}  // namespace

xstd::Result<void> run_migrations(Connection& conn, const Migrator& migrator) {
  // Locking (when asked for) is a no-op with SQLite.
  const bool at_once = migrator.one_transaction_when_new && !migrator.no_tx &&
                       std::none_of(migrator.migrations.begin(), migrator.migrations.end(),
                                    [](const Migration& m) { return m.no_tx; });
  // One step marked no_tx is enough to turn the single transaction off for the whole list.
  if (at_once) {
    // A new file: even the bookkeeping table goes into the one commit.
    auto table = TRY(conn.fetch_optional(
        Statement(Sql("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '_xdb_migrations'"))));
    if (!table) return apply_all(conn, migrator, true);
  }
  TRY(ensure_table(conn).context("while creating the migration table"));

  auto dirty = TRY(conn.fetch_optional(Statement(
      Sql("SELECT \"version\" FROM \"_xdb_migrations\" WHERE \"success\" = FALSE ORDER BY \"version\" LIMIT 1"))));
  if (dirty) {
    auto version = TRY(dirty->try_get_i64("version")).value_or(0);
    return xstd::error(fmt::format("migration {} did not finish: its record in \"{}\" is marked unsuccessful", version,
                                   kMigrationsTable));
  }

  auto rows = TRY(conn.fetch_all(
      Statement(Sql("SELECT \"version\", \"checksum\" FROM \"_xdb_migrations\" ORDER BY \"version\""))));
  std::map<std::int64_t, std::vector<std::uint8_t>> applied;
  // A checksum that is not a blob becomes an empty list, which cannot equal the 48 bytes of a step
  // and so ends as a mismatch.
  for (const auto& row : rows) {
    auto version = TRY(row.try_get_i64("version")).value_or(0);
    const Value* checksum = row.find("checksum");
    std::vector<std::uint8_t> bytes;
    if (checksum && checksum->storage_class() == StorageClass::Blob) bytes = checksum->blob().bytes;
    applied.emplace(version, std::move(bytes));
  }

  if (!migrator.ignore_missing) {
    for (const auto& [version, checksum] : applied) {
      bool known = std::any_of(migrator.migrations.begin(), migrator.migrations.end(),
                               [&](const Migration& m) { return m.version == version; });
      if (!known) {
        return xstd::error(fmt::format("migration {} was applied to this database but is unknown to this program {}",
                                       version, kNewerDatabaseText));
      }
    }
  }

  // The table exists but holds no rows, so there is nothing to compare or skip and the whole list
  // can still go in one commit.
  if (at_once && applied.empty()) return apply_all(conn, migrator, false);

  // Steps run in list order, not sorted by version. `applied` is not updated here, so a version
  // listed twice would run twice and fail on the primary key when its second row is written.
  for (const auto& migration : migrator.migrations) {
    if (auto it = applied.find(migration.version); it != applied.end()) {
      // The form with four iterators also compares lengths, so a shorter or empty record is never
      // read past its end.
      if (!std::equal(it->second.begin(), it->second.end(), migration.checksum.begin(), migration.checksum.end())) {
        return xstd::error(fmt::format("migration {} was applied with a different text (checksum mismatch)",
                                       migration.version));
      }
      continue;
    }
    auto result = apply(conn, migrator, migration);
    if (result.is_error()) return step_failed(migration, std::move(result).error());
  }
  return xstd::ok();
}

}  // namespace xdb::sqlite
