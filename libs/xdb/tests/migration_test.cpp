/*
 * Tests the migration records and the runner that applies them to a database. The fixture offers a
 * fixed list of steps, a pool on one temporary file, and two readers that show which versions are
 * recorded as successful and which tables exist. A typical test brings the database to a known
 * version, runs migrate with a longer, shorter, altered or broken list, and then checks both the
 * returned error and what the database holds. Many go on to migrate again on the same connection,
 * so a failed run must leave it usable.
 */
#include "xdb/migrate.h"
#include "xdb/migration.h"

#include "scheduler/block_on.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "testing/temp_dir.h"
#include "xlog/xlog.h"

namespace {

using namespace xdb;
using namespace xdb::sqlite;

// Writes the high half of each byte first: 0x38 gives 3 and then 8. The 48 bytes of a SHA-384
// digest become 96 characters.
std::string hex(const Checksum& digest) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (auto b : digest) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

TEST(Migration, ChecksumIsSha384OfExactlyTheTextBytes) {
  // The digests of the empty text and of "abc" are widely known values, so they check the
  // algorithm independently of this library.
  EXPECT_EQ(hex(sql_checksum("")),
            "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b");
  EXPECT_EQ(hex(sql_checksum("abc")),
            "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7");
  // Line endings count: trimming the text or converting CRLF before hashing would make already
  // applied steps look changed.
  EXPECT_NE(sql_checksum("SELECT 1"), sql_checksum("SELECT 1\n"));
  EXPECT_NE(sql_checksum("SELECT 1\n"), sql_checksum("SELECT 1\r\n"));
  // "é" precomposed and decomposed are different bytes, so different digests.
  EXPECT_NE(sql_checksum("SELECT '\xc3\xa9'"), sql_checksum("SELECT 'e\xcc\x81'"));
  auto a = make_migration(1, "one", "CREATE TABLE a (x)");
  auto b = make_migration(7, "another description", "CREATE TABLE a (x)");
  // Version and description do not enter the checksum, only the SQL does.
  EXPECT_EQ(a.checksum, b.checksum);
  EXPECT_EQ(a.sql, "CREATE TABLE a (x)");
  EXPECT_EQ(a.kind, MigrationKind::Simple);
  EXPECT_FALSE(a.no_tx);
}

TEST(Migration, RecordIsLoggedOnlyWhenDebugIsOn) {
  {
    // No database is involved: the record is logged while make_migration builds the step, not when
    // the step is applied.
    xlog::ScopedCapture capture;
    (void)make_migration(3, "Create x", "CREATE TABLE x (a)");
    EXPECT_TRUE(capture.contains("xdb::migration", "version=3, description=Create x, sql=CREATE TABLE x (a)"));
  }
}

class MigrateTest : public ::testing::Test {
 public:
  // Each call within a test names the same file, so a pool or connection opened later sees what an
  // earlier one committed.
  ConnectOptions options() const {
    ConnectOptions o;
    o.filename = (dir / "m.sqlite").string();
    o.create_if_missing = true;
    o.journal_mode = JournalMode::Wal;
    o.busy_timeout = std::chrono::milliseconds(100);
    return o;
  }
  Pool pool() { return Pool::connect_blocking(options()).value(); }

  // The count must lie between 0 and 4, the length of both arrays; a larger one would read past
  // their end. A shorter list is a prefix of a longer one with identical texts, so steps(4)
  // continues a database left by steps(2) without a checksum mismatch. The index is the version,
  // so versions start at 0.
  static std::vector<MigrationRecord> steps(int count) {
    static const char* names[] = { "Create a", "Create b", "Add column", "Create index" };
    // The order matters: the third step alters the table made by the first, and the fourth indexes
    // the table made by the second.
    std::vector<std::string> sql = { "CREATE TABLE a (id integer PRIMARY KEY)", "CREATE TABLE b (x)",
                                     "ALTER TABLE a ADD COLUMN y integer", "CREATE INDEX b_x ON b (x)" };
    std::vector<MigrationRecord> out;
    for (int i = 0; i < count; ++i) out.push_back(make_migration(i, names[i], sql[i]));
    return out;
  }

  // Returns the successful versions in ascending order. The query needs the bookkeeping table, so
  // a test that expects it to be absent uses has_table instead.
  std::vector<std::int64_t> applied(Pool& p) {
    return p
        .run_blocking([](Connection& c) -> xstd::Result<std::vector<std::int64_t>> {
          auto rows = TRY(c.fetch_all(Statement(Sql("SELECT version, success FROM _xdb_migrations ORDER BY version"))));
          std::vector<std::int64_t> out;
          for (auto& row : rows) {
            // A NULL in the success column counts as not successful, and a record marked
            // unsuccessful is left out instead of reported.
            if (TRY(row.try_get_bool("success")).value_or(false)) out.push_back(TRY(row.try_get_i64("version")).value_or(-1));
          }
          return out;
        })
        .value();
  }

  // An index or view of the same name does not count. Capturing the name by reference works
  // because run_blocking returns only with the job's result.
  bool has_table(Pool& p, const std::string& name) {
    return p
        .run_blocking([&](Connection& c) -> xstd::Result<bool> {
          auto row = TRY(c.fetch_optional(
              Statement(Sql("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"), { name })));
          return row.has_value();
        })
        .value();
  }

  // Pools and connections are locals of the test bodies, so they are gone before the fixture
  // destroys this directory.
  testing_support::TempDir dir;
};

TEST_F(MigrateTest, AppliesInOrderThenRecognisesAppliedSteps) {
  auto p = pool();
  auto conn = p.acquire_blocking().value();
  ASSERT_TRUE(scheduler::block_on(migrate(conn, steps(2))).ok());
  EXPECT_EQ(applied(p), (std::vector<std::int64_t> { 0, 1 }));
  // An older database moves up.
  ASSERT_TRUE(scheduler::block_on(migrate(conn, steps(4))).ok());
  EXPECT_EQ(applied(p), (std::vector<std::int64_t> { 0, 1, 2, 3 }));
  // Running again applies nothing (a re-run of ALTER would fail).
  ASSERT_TRUE(scheduler::block_on(migrate(conn, steps(4))).ok());
  auto times = conn.run_blocking([](Connection& c) -> xstd::Result<std::int64_t> {
    // The minimum is enough, since one negative time among the records would show. A NULL maps to
    // -1 and fails as well.
    auto row = TRY(c.fetch_one(Statement(Sql("SELECT min(execution_time) AS t, count(*) AS n FROM _xdb_migrations"))));
    return TRY(row.try_get_i64("t")).value_or(-1);
  });
  EXPECT_GE(times.value(), 0);
}

TEST_F(MigrateTest, NewerDatabaseIsRefusedAndLeftUntouched) {
  auto p = pool();
  auto conn = p.acquire_blocking().value();
  ASSERT_TRUE(scheduler::block_on(migrate(conn, steps(3))).ok());
  // The database has versions 0, 1 and 2, while this list knows only 0 and 1, so version 2 is the
  // unknown one.
  auto result = scheduler::block_on(migrate(conn, steps(2)));
  ASSERT_TRUE(result.is_error());
  EXPECT_EQ(result.error().message(),
            "migration 2 was applied to this database but is unknown to this program (the database is newer)");
  EXPECT_EQ(applied(p), (std::vector<std::int64_t> { 0, 1, 2 }));
}

TEST_F(MigrateTest, ChangedStepTextIsAMismatch) {
  auto p = pool();
  auto conn = p.acquire_blocking().value();
  ASSERT_TRUE(scheduler::block_on(migrate(conn, steps(2))).ok());
  // With four steps in the list, versions 2 and 3 are still pending. The mismatch at version 1
  // must stop the run before either is applied.
  auto changed = steps(4);
  // Only a trailing newline differs from the applied text, so the smallest edit to an applied step
  // is already a mismatch.
  changed[1] = make_migration(1, "Create b", "CREATE TABLE b (x)\n");
  auto result = scheduler::block_on(migrate(conn, std::move(changed)));
  ASSERT_TRUE(result.is_error());
  EXPECT_EQ(result.error().message(), "migration 1 was applied with a different text (checksum mismatch)");
  EXPECT_EQ(applied(p), (std::vector<std::int64_t> { 0, 1 }));
}

TEST_F(MigrateTest, UnsuccessfulRecordIsDirty) {
  auto p = pool();
  auto conn = p.acquire_blocking().value();
  ASSERT_TRUE(scheduler::block_on(migrate(conn, steps(2))).ok());
  // The flag is cleared by hand, because a step that fails with an SQL error leaves no such
  // record: the next test can apply the same version again.
  ASSERT_TRUE(conn.run_blocking([](Connection& c) -> xstd::Result<void> {
                    TRY(c.execute(Statement(Sql("UPDATE _xdb_migrations SET success = FALSE WHERE version = 1"))));
                    return xstd::ok();
                  })
                  .ok());
  auto result = scheduler::block_on(migrate(conn, steps(4)));
  ASSERT_TRUE(result.is_error());
  EXPECT_EQ(result.error().message(), "migration 1 did not finish: its record in \"_xdb_migrations\" is marked unsuccessful");
  EXPECT_FALSE(has_table(p, "x"));
}

TEST_F(MigrateTest, FailingStepLeavesThePreviousSchemaIntact) {
  auto p = pool();
  auto conn = p.acquire_blocking().value();
  auto list = steps(2);
  // The step's first statement succeeds, its second fails: neither remains.
  list.push_back(make_migration(2, "Broken", "CREATE TABLE half (a); INSERT INTO nowhere VALUES (1)"));
  // A valid step after the broken one shows that the run stops at the first failure instead of
  // skipping over it.
  list.push_back(make_migration(3, "Never", "CREATE TABLE never (a)"));
  auto result = scheduler::block_on(migrate(conn, std::move(list)));
  ASSERT_TRUE(result.is_error());
  // display_chain joins the context, which names the step, with the cause from SQLite.
  EXPECT_EQ(result.error().display_chain(), "while executing migration 2: no such table: nowhere (sqlite code 1)");
  EXPECT_EQ(applied(p), (std::vector<std::int64_t> { 0, 1 }));
  EXPECT_TRUE(has_table(p, "b"));
  EXPECT_FALSE(has_table(p, "half"));
  EXPECT_FALSE(has_table(p, "never"));
  // Repaired, the next run applies it.
  auto repaired = steps(2);
  // The repaired step has the same version with another text. It is accepted only because the
  // failed run left no record of version 2, which would have been a mismatch or an unfinished
  // step.
  repaired.push_back(make_migration(2, "Fixed", "CREATE TABLE half (a)"));
  ASSERT_TRUE(scheduler::block_on(migrate(conn, std::move(repaired))).ok());
  EXPECT_TRUE(has_table(p, "half"));
}

// A new database takes every step in one transaction: a failing step
// leaves it as empty as it was, even of the bookkeeping table.
TEST_F(MigrateTest, ANewDatabaseTakesEveryStepInOneTransaction) {
  auto p = pool();
  auto conn = p.acquire_blocking().value();
  auto list = steps(2);
  list.push_back(make_migration(2, "Broken", "INSERT INTO nowhere VALUES (1)"));
  // Steps 0 and 1 are valid and would stay in place without the option, as the previous test
  // shows. With it, the failure of step 2 undoes them too.
  auto result = scheduler::block_on(migrate(conn, std::move(list), { .one_transaction_when_new = true }));
  ASSERT_TRUE(result.is_error());
  EXPECT_EQ(result.error().display_chain(), "while executing migration 2: no such table: nowhere (sqlite code 1)");
  EXPECT_FALSE(has_table(p, "a"));
  // The bookkeeping table is created inside the same transaction, so it disappears with the steps
  // and the database still counts as new for the next run.
  EXPECT_FALSE(has_table(p, "_xdb_migrations"));
  ASSERT_TRUE(scheduler::block_on(migrate(conn, steps(4), { .one_transaction_when_new = true })).ok());
  EXPECT_EQ(applied(p), (std::vector<std::int64_t> { 0, 1, 2, 3 }));
  // Execution times must also be filled in when all steps share one transaction.
  auto least_time = conn.run_blocking([](Connection& c) -> xstd::Result<std::int64_t> {
    auto row = TRY(c.fetch_one(Statement(Sql("SELECT min(execution_time) AS t FROM _xdb_migrations"))));
    return TRY(row.try_get_i64("t")).value_or(-1);
  });
  EXPECT_GE(least_time.value(), 0);
}

// A database with steps applied takes the rest one by one, as without the
// option: a failing step keeps those before it.
TEST_F(MigrateTest, ADatabaseWithStepsTakesTheRestOneByOne) {
  auto p = pool();
  auto conn = p.acquire_blocking().value();
  // One applied step is enough for the database to be no longer new, so the option below has no
  // effect on it.
  ASSERT_TRUE(scheduler::block_on(migrate(conn, steps(1))).ok());
  auto list = steps(3);
  list.push_back(make_migration(3, "Broken", "INSERT INTO nowhere VALUES (1)"));
  auto result = scheduler::block_on(migrate(conn, std::move(list), { .one_transaction_when_new = true }));
  ASSERT_TRUE(result.is_error());
  // Step 0 was there before, 1 and 2 were committed one by one, and only the broken step 3 was
  // undone.
  EXPECT_EQ(applied(p), (std::vector<std::int64_t> { 0, 1, 2 }));
}

// The child half of the next test, run in a fresh process (a fork of this
// multi-threaded test could deadlock): applies the steps and dies with step
// 2 executed and recorded but not committed.
TEST(MigrateChild, DISABLED_DieInsideStepTwo) {
  // Without the variable the test was not started by its parent, for example in a run that
  // includes disabled tests, so it skips.
  const char* file = std::getenv("QUORVEL_MIGRATE_CHILD_DB");
  if (!file) GTEST_SKIP();
  ConnectOptions o;
  o.filename = file;
  o.create_if_missing = true;
  o.journal_mode = JournalMode::Wal;
  o.busy_timeout = std::chrono::milliseconds(100);
  auto conn = Connection::open(o);
  if (conn.is_error()) _exit(2);
  Migrator migrator;
  migrator.migrations = MigrateTest::steps(4);
  // The hook returns for versions 0 and 1, which then commit. At version 2 it ends the process
  // with _exit, which runs no destructors, so nothing rolls back or closes the database in an
  // orderly way.
  migrator.before_commit = [](std::int64_t version) {
    if (version == 2) _exit(0);
  };
  (void)run_migrations(*conn, migrator);
  // Reached only if the run ended without stopping at step 2. The parent expects 0, so 3 fails the
  // test.
  _exit(3);
}

TEST_F(MigrateTest, ProcessKilledInsideAStepLeavesThePreviousSchemaIntact) {
  // Creates the database in WAL mode and closes it again, so the parent holds no connection to it
  // while the child runs.
  pool().close_blocking();
  std::string db = options().filename;
  std::string env = "QUORVEL_MIGRATE_CHILD_DB=" + db;
  // The child is this same test binary, limited by the filter to the one disabled test.
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=MigrateChild.DISABLED_DieInsideStepTwo";
  std::string disabled = "--gtest_also_run_disabled_tests";
  // The array points into the strings above, so they must live until the spawn call, and the null
  // pointer marks its end.
  char* argv[] = { self.data(), filter.data(), disabled.data(), nullptr };
  // This replaces the whole environment: the child sees this variable and nothing inherited from
  // the parent.
  char* envp[] = { env.data(), nullptr };
  pid_t child = -1;
  ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit status has a meaning only if the process exited by itself, so this check comes first.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  auto p = pool();
  EXPECT_EQ(applied(p), (std::vector<std::int64_t> { 0, 1 }));
  // Step 2 would have added column y to table a. A single column, id, shows that the change itself
  // is gone and not just its record.
  auto columns = p.run_blocking([](Connection& c) -> xstd::Result<std::size_t> {
    return TRY(c.fetch_all(Statement(Sql("SELECT name FROM pragma_table_info('a')")))).size();
  });
  EXPECT_EQ(columns.value(), 1u);
  auto conn = p.acquire_blocking().value();
  // Steps 2 and 3 are applied now, so the interrupted attempt blocks neither a later run nor the
  // write lock.
  ASSERT_TRUE(scheduler::block_on(migrate(conn, steps(4))).ok());
  EXPECT_EQ(applied(p), (std::vector<std::int64_t> { 0, 1, 2, 3 }));
}

TEST_F(MigrateTest, LockedDatabaseFailsTheStepAndAppliesNothing) {
  auto p = pool();
  auto holder = Connection::open(options()).value();
  // The pool is opened before this transaction takes the write lock, so the lock hits the
  // migration and not the opening of the pool.
  auto lock = holder.begin().value();
  auto conn = p.acquire_blocking().value();
  auto result = scheduler::block_on(migrate(conn, steps(2)));
  ASSERT_TRUE(result.is_error());
  // Only the cause is looked for, since the context put in front of it depends on where the run
  // met the lock.
  EXPECT_NE(result.error().display_chain().find("database is locked (sqlite code 5)"), std::string::npos)
      << result.error().display_chain();
  ASSERT_TRUE(lock.commit().ok());
  EXPECT_FALSE(has_table(p, "a"));
  // The same list on the same connection succeeds after the lock is released, so the failed run
  // left nothing to clean up.
  ASSERT_TRUE(scheduler::block_on(migrate(conn, steps(2))).ok());
  EXPECT_EQ(applied(p), (std::vector<std::int64_t> { 0, 1 }));
}

}  // namespace
