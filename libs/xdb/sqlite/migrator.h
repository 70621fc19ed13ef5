#pragma once
// The migration runner: applies an ordered list of forward-only schema steps
// to one connection, each in its own transaction together with its
// bookkeeping row, and recognises applied steps by version and checksum.
//
// The bookkeeping table "_xdb_migrations" (version BIGINT PRIMARY KEY,
// description, installed_on, success, checksum BLOB, execution_time in ns)
// lives in the same database.
//
// A database with no step applied yet can take all of them in one
// transaction (`one_transaction_when_new`): a new file is then made in one
// commit, and a failing step leaves it as empty as it was.
//
// Errors end the run before anything further is applied:
//   - a recorded step marked unsuccessful ("did not finish"),
//   - a recorded version the list lacks (the database is newer),
//   - a recorded checksum that differs from the step's,
//   - a step whose statements fail (its transaction is rolled back).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace xdb::sqlite {

enum class MigrationKind {
  // Forward only, no undo script.
  Simple,
};

using Checksum = std::array<std::uint8_t, 48>;

struct Migration {
  std::int64_t version { 0 };
  // Lives as long as the program.
  std::string_view description;
  MigrationKind kind { MigrationKind::Simple };
  std::string sql;
  Checksum checksum {};
  bool no_tx { false };
};

struct Migrator {
  std::vector<Migration> migrations;
  // A recorded version missing from the list is an error unless this is set.
  bool ignore_missing { false };
  // Taking the database lock does nothing with SQLite; kept for the contract.
  bool locking { true };
  // Runs every step outside a transaction when set.
  bool no_tx { false };
  // On a database with no step applied: every step, with its bookkeeping
  // row, in one transaction (unless no_tx).
  bool one_transaction_when_new { false };
  // Called inside a step's transaction, after its statements and its
  // bookkeeping row and before the commit (in one transaction: after each
  // step's); tests use it to interrupt a run.
  std::function<void(std::int64_t version)> before_commit;
};

inline constexpr std::string_view kMigrationsTable = "_xdb_migrations";
// The end of the error a database that a newer program migrated gives.
inline constexpr std::string_view kNewerDatabaseText = "(the database is newer)";

xstd::Result<void> run_migrations(Connection& conn, const Migrator& migrator);

}  // namespace xdb::sqlite
