#include "xdb/init.h"

#include "scheduler/block_on.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_dir.h"
#include "xlog/xlog.h"

namespace {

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
    auto fk = pool->run_blocking([](xdb::sqlite::Connection& c) -> xstd::Result<std::int64_t> {
      auto row = TRY(c.fetch_one(xdb::sqlite::Statement(xdb::sqlite::Sql("PRAGMA foreign_keys"))));
      return TRY(row.try_get_i64("foreign_keys")).value_or(0);
    });
    EXPECT_EQ(fk.value(), 1);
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

TEST(Init, CreationFailureIsReturned) {
  testing_support::TempDir dir;
  auto result = scheduler::block_on(xdb::init(dir / "missing-folder" / "main.sqlite"));
  ASSERT_TRUE(result.is_error());
  EXPECT_EQ(result.error().message(), "error: unable to open database file (sqlite code 14)");
}

TEST(InitDeathTest, CorruptFileStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::TempDir dir;
  std::ofstream(dir / "main.sqlite") << std::string(8192, '\x7f');
  EXPECT_DEATH((void)scheduler::block_on(xdb::init(dir / "main.sqlite")),
               "db should be connected before the app can start: file is not a database \\(sqlite code 26\\)");
}

TEST(InitDeathTest, PathThatIsNotUtf8StopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::TempDir dir;
  EXPECT_DEATH((void)scheduler::block_on(xdb::init(dir / "bad\xff.sqlite")), "db path should be converted to str");
}

}  // namespace
