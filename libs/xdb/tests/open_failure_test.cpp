/*
 * Checks how open_failure_of sorts errors, both those SQLite raises on real files and those put
 * together from a text or an errno. The single test first brings about a full database and a
 * locked one, then lists their errors beside the other cases and classifies each row twice, bare
 * and under an added context. The connection holding the lock stays open until the end.
 */
#include "xdb/open_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "testing/temp_dir.h"
#include "xdb/sqlite/connection.h"
#include "xdb/sqlite/migrator.h"

namespace {

using namespace xdb::sqlite;
using xdb::OpenFailure;

ConnectOptions file_at(const std::filesystem::path& path, bool create) {
  ConnectOptions options;
  options.filename = path.string();
  options.create_if_missing = create;
  // The locked case has to run into this timeout, so it is kept short.
  options.busy_timeout = std::chrono::milliseconds(20);
  options.journal_mode = JournalMode::Wal;
  return options;
}

// The errors come from real files and real statements; a context added on
// the way up (as the migration runner adds its own) does not hide them.
TEST(OpenFailure, EachErrorOfTheDriverNamesWhatTheUserCanDo) {
  testing_support::TempDir dir;
  std::ofstream(dir / "garbage.sqlite") << std::string(4096, 'Z');

  auto full = Connection::open(file_at(dir / "full.sqlite", true)).value();
  // SQLite keeps max_page_count per connection, not in the file, so the inserts below must go
  // through `full` as well.
  ASSERT_TRUE(full.execute_script(Sql("CREATE TABLE t (a); PRAGMA max_page_count = 3")).ok());
  // A file allowed three pages fills up honestly.
  xstd::Result<void> no_space = xstd::ok();
  for (int i = 0; i < 100 && no_space.ok(); ++i) no_space = full.execute_script(Sql("INSERT INTO t VALUES (randomblob(1000))"));
  ASSERT_TRUE(no_space.is_error());
  EXPECT_EQ(no_space.error().message(), "database or disk is full (sqlite code 13)");

  auto holder = Connection::open(file_at(dir / "busy.sqlite", true)).value();
  ASSERT_TRUE(holder.execute_script(Sql("CREATE TABLE t (a)")).ok());
  // Relies on begin taking the write lock at once: in WAL mode a deferred BEGIN would succeed
  // beside another open transaction, and `busy` would hold no error.
  auto lock = holder.begin().value();
  auto other = Connection::open(file_at(dir / "busy.sqlite", false)).value();
  auto busy = other.begin();
  ASSERT_TRUE(busy.is_error());

  struct Case {
    const char* what;
    xstd::Error error;
    OpenFailure failure;
  };
  // The disk-full row carries SQLite's code only in its cause, below a migration's text, so the
  // classification has to look down the chain. The read-only and newer rows have no code at all,
  // just their text.
  const Case cases[] = {
      {"not a database", Connection::open(file_at(dir / "garbage.sqlite", false)).error(), OpenFailure::Damaged},
      {"no such file", Connection::open(file_at(dir / "none" / "a.sqlite", true)).error(), OpenFailure::NoRights},
      {"disk full, in a step", xstd::Error("while executing migration 13").with_cause(no_space.error()), OpenFailure::NoSpace},
      {"locked", busy.error(), OpenFailure::Busy},
      {"read only", xstd::error(std::string(kReadOnlyFileText) + ": /x/main.sqlite"), OpenFailure::NoRights},
      {"newer", xstd::error("migration 30 was applied to this database but is unknown to this program " +
                            std::string(kNewerDatabaseText)),
       OpenFailure::Newer},
      {"folder refused", xstd::Error::from_errno("the folder /x/db cannot be made", EACCES), OpenFailure::NoRights},
      {"folder on a full disk", xstd::Error::from_errno("the folder /x/db cannot be made", ENOSPC), OpenFailure::NoSpace},
      {"anything else", xstd::error("checksum mismatch"), OpenFailure::Other},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xdb::open_failure_of(c.error), c.failure) << c.what << ": " << c.error.display_chain();
    EXPECT_EQ(xdb::open_failure_of(xstd::Error(c.error).with_context("opening")), c.failure) << c.what;
  }
  // Both checks pick rows by position, so a row added above index 6 shifts them. Row 6 holds an
  // errno, which must not be taken for an SQLite code.
  EXPECT_EQ(sqlite_code_of(cases[0].error), 26);
  EXPECT_EQ(sqlite_code_of(cases[6].error), std::nullopt);
  ASSERT_TRUE(lock.rollback().ok());
}

}  // namespace
