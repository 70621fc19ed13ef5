#include "db/xinit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "db/migrate.h"
#include "db_fixture.h"
#include "testing/db_child_process.h"
#include "xlog/xlog.h"

namespace xinit_test {

using namespace test_fixtures;
using quorvel_ai_chat::db::xinit;

TEST(Xinit, CreatesTheFolderAndTheCurrentDatabase) {
  testing_support::TempDir dir;
  xlog::ScopedCapture capture;
  auto main_db = xinit(dir / "data");
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "db" / "main.sqlite"));
  EXPECT_TRUE(capture.contains("quorvel_ai_chat::db::xinit", "init main db"));
  EXPECT_TRUE(capture.contains("quorvel_ai_chat::db::xinit", "migrate main db"));
  EXPECT_TRUE(capture.contains("xdb::migrate", "xdb::migrate"));
  EXPECT_EQ(count(main_db.pool, Statement(Sql("SELECT count(*) FROM prompts"))), 218);
  // The migration's connection went back to the pool.
  EXPECT_TRUE(main_db.pool.run_blocking([](Connection& c) { return c.ping(); }).ok());
  main_db.pool.close_blocking();
  EXPECT_EQ(main_db.pool.size(), 0u);
}

TEST(XinitDeathTest, FaultsStopTheProgramWithTheirMessages) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::TempDir dir;

  // The data folder is a file: the "db" folder cannot be made.
  std::ofstream(dir / "file") << "x";
  EXPECT_DEATH((void)xinit(dir / "file"), "db dir should be created");

  // A database migrated by a newer program.
  {
    auto newer = xinit(dir / "newer").pool;
    exec(newer, Statement(Sql("INSERT INTO _xdb_migrations (version, description, success, checksum, execution_time) "
                              "VALUES (23, 'Future', TRUE, x'00', 1)")));
    newer.close_blocking();
  }
  EXPECT_DEATH((void)xinit(dir / "newer"),
               "main db should be initialized: migration 23 was applied to this database but is unknown to this "
               "program \\(the database is newer\\)");

  // A file that is not a database.
  std::filesystem::create_directories(dir / "corrupt" / "db");
  std::ofstream(dir / "corrupt" / "db" / "main.sqlite") << std::string(8192, 'Z');
  EXPECT_DEATH((void)xinit(dir / "corrupt"), "db should be connected before the app can start: file is not a database");
}

TEST(XinitDeathTest, TruncatedDatabaseStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::TempDir dir;
  {
    auto pool = xinit(dir.path()).pool;
    exec(pool, Statement(Sql("PRAGMA wal_checkpoint(TRUNCATE)")));
    pool.close_blocking();
  }
  auto path = dir / "db" / "main.sqlite";
  std::filesystem::resize_file(path, std::filesystem::file_size(path) / 3);
  EXPECT_DEATH((void)xinit(dir.path()), "database disk image is malformed");
}

TEST(XinitDeathTest, LockedNewDatabaseIsNotHalfMigrated) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir / "db");
  xdb::sqlite::ConnectOptions options;
  options.filename = (dir / "db" / "main.sqlite").string();
  options.create_if_missing = true;
  options.journal_mode = xdb::sqlite::JournalMode::Wal;
  auto holder = Connection::open(options).value();
  auto lock = holder.begin().value();
  xdb::InitOptions init_options;
  init_options.busy_timeout = std::chrono::milliseconds(100);
  EXPECT_DEATH((void)xinit(dir.path(), init_options), "main db should be initialized: while creating the migration table: "
                                                      "database is locked");
  ASSERT_TRUE(lock.rollback().ok());
  auto tables = holder.fetch_all(Statement(Sql("SELECT name FROM sqlite_master"))).value();
  EXPECT_TRUE(tables.empty());
}

// Permissions do not bind root, so the start runs in a fresh child process
// that drops to an unprivileged user; its stop message comes back as output.
TEST(XinitChild, DISABLED_StartOnReadOnlyData) {
  const char* data = std::getenv("QUORVEL_READ_ONLY_DATA");
  if (!data) GTEST_SKIP();
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
  (void)xinit(data);
  _exit(0);
}

TEST(Xinit, ReadOnlyDatabaseStopsTheProgram) {
  testing_support::TempDir dir;
  { xinit(dir.path()).pool.close_blocking(); }
  auto path = dir / "db" / "main.sqlite";
  for (const auto& entry : std::filesystem::directory_iterator(dir / "db")) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                   std::filesystem::perms::others_read);
  }
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  std::filesystem::permissions(dir / "db", std::filesystem::perms::all);
  auto child = testing_support::run_child_test("XinitChild.DISABLED_StartOnReadOnlyData",
                                               { "QUORVEL_READ_ONLY_DATA=" + dir.path().string() });
  EXPECT_FALSE(child.exited) << child.output;
  EXPECT_NE(child.output.find("db should be connected before the app can start: the database file can only be read: " +
                              path.string()),
            std::string::npos)
      << child.output;
}

}  // namespace xinit_test
