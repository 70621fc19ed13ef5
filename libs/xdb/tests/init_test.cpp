/*
 * Checks the start-up that opens or creates the database file and returns a connection pool. The
 * tests drive xdb::init to its end with block_on, then look at the outcome through blocking jobs
 * on the pool, the captured log and the files on disk. One test first lets a child process die
 * during creation and then starts twice on what it left. Ordinary failures come back as errors,
 * while a path that is not UTF-8 ends the process.
 */
#include "xdb/init.h"

#include "scheduler/block_on.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "testing/db_child_process.h"
#include "testing/temp_dir.h"
#include "xdb/sqlite/connection.h"
#include "xlog/xlog.h"

namespace {

// Keeps the records of one target in the order they were logged, so that messages from other
// modules cannot disturb the exact comparisons.
std::vector<std::string> messages(const xlog::ScopedCapture& capture, std::string_view target) {
  std::vector<std::string> out;
  for (auto& record : capture.records()) {
    if (record.target == target) out.push_back(record.message);
  }
  return out;
}

TEST(Init, FirstStartCreatesTheFileAndSecondFindsIt) {
  testing_support::TempDir dir;
  auto path = dir / "main.sqlite";
  {
    // The capture must be alive before init runs, and it ends with the block, so the second start
    // is compared against its own messages only.
    xlog::ScopedCapture capture;
    auto pool = scheduler::block_on(xdb::init(path));
    ASSERT_TRUE(pool.ok());
    EXPECT_EQ(messages(capture, "xdb::init"),
              (std::vector<std::string> { "xdb::init", "db is being created: db_path=" + path.string(),
                                          "db is created successfully" }));
    auto mode = pool->run_blocking([](xdb::sqlite::Connection& c) -> xstd::Result<std::string> {
      auto row = TRY(c.fetch_one(xdb::sqlite::Statement(xdb::sqlite::Sql("PRAGMA journal_mode"))));
      return TRY(row.try_get_string("journal_mode")).value_or("");
    });
    EXPECT_EQ(mode.value(), "wal");
    // SQLite keeps this setting per connection and not in the file, so it has to be asked on a
    // connection the pool hands out.
    auto fk = pool->run_blocking([](xdb::sqlite::Connection& c) -> xstd::Result<std::int64_t> {
      auto row = TRY(c.fetch_one(xdb::sqlite::Statement(xdb::sqlite::Sql("PRAGMA foreign_keys"))));
      return TRY(row.try_get_i64("foreign_keys")).value_or(0);
    });
    EXPECT_EQ(fk.value(), 1);
    // The first pool is closed before the second start, which then finds the file as a later
    // program run would.
    pool->close_blocking();
  }
  EXPECT_TRUE(std::filesystem::exists(path));
  {
    xlog::ScopedCapture capture;
    auto pool = scheduler::block_on(xdb::init(path));
    ASSERT_TRUE(pool.ok());
    EXPECT_EQ(messages(capture, "xdb::init"),
              (std::vector<std::string> { "xdb::init", "db is already present: db_path=" + path.string() }));
  }
}

// A NULL becomes an empty string, which fails the comparison with "wal" in the caller.
xstd::Result<std::string> journal_mode(xdb::sqlite::Pool& pool) {
  return pool.run_blocking([](xdb::sqlite::Connection& c) -> xstd::Result<std::string> {
    auto row = TRY(c.fetch_one(xdb::sqlite::Statement(xdb::sqlite::Sql("PRAGMA journal_mode"))));
    return TRY(row.try_get_string("journal_mode")).value_or("");
  });
}

// Dies by SIGKILL at one instant of a first start: right after the file was
// created (still empty), or halfway through the first write to it in the
// rollback-journal mode a new file starts in (a hot journal left behind).
TEST(InitChild, DISABLED_DieDuringCreation) {
  const char* path = std::getenv("QUORVEL_INIT_DB");
  const char* instant = std::getenv("QUORVEL_INIT_INSTANT");
  if (!path || !instant) GTEST_SKIP();
  xdb::sqlite::ConnectOptions options;
  options.filename = path;
  options.create_if_missing = true;
  // Opens the connection directly, without init and without setting a journal mode, so the process
  // can die before WAL is switched on.
  auto conn = xdb::sqlite::Connection::open(options);
  if (!conn.ok()) _exit(2);
  if (std::string_view(instant) == "written") {
    // 20000 rows of 100 bytes make about 2 MB, far more than a cache of one page. SQLite must
    // therefore write pages to the file before any commit, and it saves the old content in the
    // journal first. No COMMIT follows, so the journal is still needed at the kill.
    auto spilled = conn->execute_script(xdb::sqlite::Sql(
        "PRAGMA cache_size = 1; BEGIN; CREATE TABLE t (a); "
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000) "
        "INSERT INTO t SELECT randomblob(100) FROM c;"));
    if (!spilled.ok()) _exit(3);
  }
  ::kill(::getpid(), SIGKILL);
  // Any normal exit, with 2, 3 or 4, fails the parent, which insists on death by SIGKILL.
  _exit(4);
}

TEST(Init, StartAfterADeathDuringCreationRunsInWalMode) {
  for (const char* instant : { "created", "written" }) {
    SCOPED_TRACE(instant);
    testing_support::TempDir dir;
    auto path = dir / "main.sqlite";
    auto child = testing_support::run_child_test(
        "InitChild.DISABLED_DieDuringCreation",
        { "QUORVEL_INIT_DB=" + path.string(), std::string("QUORVEL_INIT_INSTANT=") + instant });
    ASSERT_FALSE(child.exited) << child.output;
    ASSERT_EQ(child.signal, SIGKILL) << child.output;
    ASSERT_TRUE(std::filesystem::exists(path));
    if (std::string_view(instant) == "created") {
      // SQLite creates the file on open but writes its header only with the first change, hence
      // zero bytes.
      EXPECT_EQ(std::filesystem::file_size(path), 0u);
    } else {
      EXPECT_TRUE(std::filesystem::exists(dir / "main.sqlite-journal"));
    }
    // The second start shows that the recovered state lasts. Table u is created in round 0 only,
    // and both rounds must count one table: a surviving t would make it two.
    for (int start = 0; start < 2; ++start) {
      auto pool = scheduler::block_on(xdb::init(path));
      ASSERT_TRUE(pool.ok());
      EXPECT_EQ(journal_mode(*pool).value(), "wal");
      // The unfinished write was rolled back; the file takes new writes.
      auto tables = pool->run_blocking([&](xdb::sqlite::Connection& c) -> xstd::Result<std::int64_t> {
        if (start == 0) TRY(c.execute_script(xdb::sqlite::Sql("CREATE TABLE u (a); INSERT INTO u VALUES (1);")));
        auto row = TRY(c.fetch_one(xdb::sqlite::Statement(xdb::sqlite::Sql("SELECT count(*) AS n FROM sqlite_master"))));
        return TRY(row.try_get_i64("n")).value_or(-1);
      });
      EXPECT_EQ(tables.value(), 1);
      pool->close_blocking();
    }
  }
}

TEST(Init, CreationFailureIsReturned) {
  testing_support::TempDir dir;
  // The parent folder does not exist and init does not create it, so SQLite cannot create the
  // file.
  auto result = scheduler::block_on(xdb::init(dir / "missing-folder" / "main.sqlite"));
  ASSERT_TRUE(result.is_error());
  EXPECT_EQ(result.error().message(), "error: unable to open database file (sqlite code 14)");
}

// The start-up tells the user; the file stays as it was, with nothing beside it.
TEST(Init, AFileThatIsNotADatabaseIsReturnedAndLeftAsItWas) {
  testing_support::TempDir dir;
  const std::string bytes(8192, '\x7f');
  std::ofstream(dir / "main.sqlite") << bytes;
  auto result = scheduler::block_on(xdb::init(dir / "main.sqlite"));
  ASSERT_TRUE(result.is_error());
  EXPECT_EQ(result.error().message(), "file is not a database (sqlite code 26)");
  // The numeric code can still be read from the error init returns, so a caller need not parse the
  // message.
  EXPECT_EQ(xdb::sqlite::sqlite_code_of(result.error()), 26);
  std::ifstream in(dir / "main.sqlite", std::ios::binary);
  // The whole content is compared, so even a header written over the start of the file would be
  // noticed.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  // The exact listing catches a journal or any other file left beside the database.
  EXPECT_EQ(names, std::vector<std::string> {"main.sqlite"});
}

TEST(InitDeathTest, PathThatIsNotUtf8StopsTheProgram) {
  // In this style the child runs the test binary afresh instead of continuing from a fork, which
  // matters when other threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::TempDir dir;
  // The byte 0xff is legal in a POSIX file name but never in UTF-8. The pattern is matched against
  // what the dying process prints to stderr.
  EXPECT_DEATH((void)scheduler::block_on(xdb::init(dir / "bad\xff.sqlite")), "db path should be converted to str");
}

}  // namespace
