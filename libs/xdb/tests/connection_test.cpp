/*
 * Exercises one SQLite connection against real files in a temporary directory: values going in and
 * coming out, statement handling, transactions, and the ways an open or a write can fail. Many
 * checks compare whole error messages, so rewording a message in the library breaks them here. The
 * read-only case takes two tests: one prepares the file and starts a child process, the other runs
 * in that child, finds the path in its environment and answers through its exit code.
 */
#include "xdb/sqlite/connection.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "testing/db_child_process.h"
#include "testing/temp_dir.h"

namespace {

using namespace xdb::sqlite;

ConnectOptions options_for(const std::filesystem::path& path, bool create = true) {
  ConnectOptions options;
  options.filename = path.string();
  options.create_if_missing = create;
  // The lock test waits this long before its write fails, so a larger value slows the suite.
  options.busy_timeout = std::chrono::milliseconds(50);
  return options;
}

TEST(Connection, BindsAndReadsEveryStorageClass) {
  testing_support::TempDir dir;
  auto conn = Connection::open(options_for(dir / "a.sqlite")).value();
  ASSERT_TRUE(conn.execute_script(Sql("CREATE TABLE t (i integer, r double, s varchar, b blob, n integer)")).ok());
  // Byte 0 would end a C string at once and 255 never occurs in UTF-8, so a blob handled as text
  // would not come back equal.
  Blob blob { { 0, 1, 255 } };
  // Values bind by position, one to each question mark. The text holds quotes and a DROP TABLE,
  // which would change the statement if it were pasted into the SQL.
  auto inserted = conn.execute(Statement(Sql("INSERT INTO t VALUES (?, ?, ?, ?, ?)"),
                                         { std::int64_t { -5 }, 2.5, "it's \"quoted\"; DROP TABLE t; --", blob, nullptr }));
  ASSERT_TRUE(inserted.ok());
  EXPECT_EQ(inserted->rows_affected, 1);
  EXPECT_EQ(inserted->last_insert_rowid, 1);
  auto row = conn.fetch_one(Statement(Sql("SELECT * FROM t"))).value();
  EXPECT_EQ(row.try_get_i64("i").value(), -5);
  EXPECT_EQ(row.try_get_f64("r").value(), 2.5);
  EXPECT_EQ(row.try_get_string("s").value(), "it's \"quoted\"; DROP TABLE t; --");
  EXPECT_EQ(row.try_get_blob("b").value(), blob);
  // The outer value() is the successful read, the inner has_value() tells whether there is a
  // value: NULL is an empty optional, not an error.
  EXPECT_FALSE(row.try_get_i64("n").value().has_value());
  // Storage classes are checked, not declared types.
  EXPECT_EQ(row.try_get_f64("i").error().message(),
            "error occurred while decoding column \"i\": mismatched types; expected REAL, found INTEGER");
  EXPECT_EQ(row.try_get_string("missing").error().message(), "no column found for name: missing");
  // The table survived the text above: values never become SQL.
  EXPECT_EQ(conn.fetch_all(Statement(Sql("SELECT * FROM t"))).value().size(), 1u);
}

// Rows visited as the statement steps: one row filled in place, the values
// of each row its own, whatever the previous row held in that column.
TEST(Connection, ForEachRowVisitsEveryRowInOrderInOneReusedRow) {
  testing_support::TempDir dir;
  auto conn = Connection::open(options_for(dir / "a.sqlite")).value();
  // Column v has no declared type, so SQLite keeps each value in the class it was inserted with.
  // Text, NULL, integer and blob follow each other, which would expose anything left over from the
  // previous row.
  ASSERT_TRUE(conn.execute_script(Sql("CREATE TABLE t (k integer, v); "
                                      "INSERT INTO t VALUES (1, 'a long first text that needs its own storage'), "
                                      "(2, 'short'), (3, NULL), (4, 7), (5, x'00ff'), (6, 'again a text')")).ok());
  std::vector<std::string> seen;
  // The addresses serve only for counting: a set that ends with one entry shows that each call
  // received the same Row object.
  std::set<const Row*> rows;
  auto visited = conn.for_each_row(Statement(Sql("SELECT k, v FROM t WHERE k > ? ORDER BY k"), { 0 }), [&](const Row& row) {
    rows.insert(&row);
    std::string v;
    // The order of the reads matters. NULL passes the text read as an empty optional and becomes
    // "NULL"; 7 fails as text and is read as an integer, giving "4=7"; x'00ff' fails both and
    // gives "5=blob of 2".
    if (auto text = row.try_get_string("v"); text.ok()) v = text.value().value_or("NULL");
    else if (auto number = row.try_get_i64("v"); number.ok()) v = std::to_string(*number.value());
    else v = "blob of " + std::to_string(row.try_get_blob("v").value()->bytes.size());
    // The result is copied into a string of its own, because the row is overwritten at the next
    // step.
    seen.push_back(std::to_string(*row.try_get_i64("k").value()) + "=" + v);
  });
  ASSERT_TRUE(visited.ok());
  EXPECT_EQ(seen, (std::vector<std::string> { "1=a long first text that needs its own storage", "2=short", "3=NULL", "4=7",
                                              "5=blob of 2", "6=again a text" }));
  EXPECT_EQ(rows.size(), 1u);
  // The statement is reset: it runs again, and its errors come back.
  EXPECT_TRUE(conn.for_each_row(Statement(Sql("SELECT k FROM t WHERE k > ?"), { 5 }), [](const Row&) {}).ok());
  // An error found while preparing the SQL comes back through the same result as one met while
  // stepping.
  EXPECT_EQ(conn.for_each_row(Statement(Sql("SELECT absent FROM t")), [](const Row&) {}).error().message(),
            "no such column: absent (sqlite code 1)");
}

TEST(Connection, RefusesWrongParameterCountsAndSeveralStatements) {
  testing_support::TempDir dir;
  auto conn = Connection::open(options_for(dir / "a.sqlite")).value();
  ASSERT_TRUE(conn.execute_script(Sql("CREATE TABLE t (a)")).ok());
  // SQLite treats an unbound parameter as NULL, so without this count check the insert would
  // quietly store a NULL row.
  EXPECT_EQ(conn.execute(Statement(Sql("INSERT INTO t VALUES (?)"))).error().message(),
            "the statement has 1 parameters, but 0 values were given");
  // SQLite prepares only the first statement of a text, so without the refusal the second insert
  // would be lost unnoticed.
  EXPECT_EQ(conn.execute(Statement(Sql("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)"))).error().message(),
            "the statement text holds more than one statement");
  // The empty result also proves that neither refused insert stored a row.
  EXPECT_EQ(conn.fetch_one(Statement(Sql("SELECT a FROM t"))).error().message(),
            "no rows returned by a query that expected to return at least one row");
}

TEST(Connection, InvalidUtf8TextFailsTheTextRead) {
  testing_support::TempDir dir;
  auto conn = Connection::open(options_for(dir / "a.sqlite")).value();
  // The cast relabels the bytes as TEXT without checking them, so the fetch succeeds and the error
  // appears only when the column is read as a string.
  auto row = conn.fetch_one(Statement(Sql("SELECT CAST(x'ff61' AS TEXT) AS s"))).value();
  EXPECT_EQ(row.try_get_string("s").error().message(), "error occurred while decoding column \"s\": invalid utf-8 sequence");
}

TEST(Connection, TransactionRollsBackUnlessCommitted) {
  testing_support::TempDir dir;
  auto conn = Connection::open(options_for(dir / "a.sqlite")).value();
  ASSERT_TRUE(conn.execute_script(Sql("CREATE TABLE t (a)")).ok());
  {
    auto tx = conn.begin().value();
    // The write goes through the connection, not through tx: the transaction covers whatever the
    // connection runs while tx is alive.
    ASSERT_TRUE(conn.execute(Statement(Sql("INSERT INTO t VALUES (1)"))).ok());
    EXPECT_EQ(conn.begin().error().message(), "a transaction is already open on this connection");
  }
  // Leaving the block destroyed tx without a commit, which rolled back row 1 and freed the
  // connection for the next begin().
  EXPECT_FALSE(conn.in_transaction());
  {
    auto tx = conn.begin().value();
    ASSERT_TRUE(conn.execute(Statement(Sql("INSERT INTO t VALUES (2)"))).ok());
    ASSERT_TRUE(tx.commit().ok());
  }
  auto rows = conn.fetch_all(Statement(Sql("SELECT a FROM t"))).value();
  ASSERT_EQ(rows.size(), 1u);
  // Only the committed 2 remains; a surviving 1 would already have failed the size check.
  EXPECT_EQ(rows[0].try_get_i64("a").value(), 2);
}

TEST(Connection, StatementCacheEvictsWithoutMixingStatements) {
  testing_support::TempDir dir;
  auto options = options_for(dir / "a.sqlite");
  // Three texts share two cache slots, so they cannot all stay cached, and later rounds must
  // prepare at least one again. The texts yield 1, 2 and 3 for the same bound value, so a
  // statement returned for the wrong text shows up as a wrong number.
  options.statement_cache_capacity = 2;
  auto conn = Connection::open(options).value();
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(conn.fetch_one(Statement(Sql("SELECT ? AS v"), { 1 })).value().try_get_i64("v").value(), 1);
    EXPECT_EQ(conn.fetch_one(Statement(Sql("SELECT ? + 1 AS v"), { 1 })).value().try_get_i64("v").value(), 2);
    EXPECT_EQ(conn.fetch_one(Statement(Sql("SELECT ? + 2 AS v"), { 1 })).value().try_get_i64("v").value(), 3);
  }
}

TEST(Connection, ForeignKeysAreEnforced) {
  testing_support::TempDir dir;
  auto conn = Connection::open(options_for(dir / "a.sqlite")).value();
  ASSERT_TRUE(conn.execute_script(Sql("CREATE TABLE p (id integer PRIMARY KEY); "
                                      "CREATE TABLE c (p integer NOT NULL REFERENCES p (id) ON DELETE CASCADE)"))
                  .ok());
  // SQLite does not enforce foreign keys by default, and the options here say nothing about them,
  // so the refusal shows that opening a connection turns them on.
  auto refused = conn.execute(Statement(Sql("INSERT INTO c VALUES (?)"), { 9 }));
  ASSERT_TRUE(refused.is_error());
  // 787 is the extended code, 3 * 256 + 19, where 19 is the general constraint error: messages
  // carry the detailed code.
  EXPECT_EQ(refused.error().message(), "FOREIGN KEY constraint failed (sqlite code 787)");
}

TEST(Connection, FileThatIsNotADatabaseFailsToOpen) {
  testing_support::TempDir dir;
  // The file must not be empty, because SQLite accepts an empty file as a new database. The
  // temporary stream closes at the end of this statement, so the bytes are written before the
  // open.
  std::ofstream(dir / "bad.sqlite") << std::string(4096, 'x');
  auto conn = Connection::open(options_for(dir / "bad.sqlite", false));
  ASSERT_TRUE(conn.is_error());
  EXPECT_EQ(conn.error().message(), "file is not a database (sqlite code 26)");
}

TEST(Connection, MissingFileWithoutCreateFails) {
  testing_support::TempDir dir;
  auto conn = Connection::open(options_for(dir / "none.sqlite", false));
  ASSERT_TRUE(conn.is_error());
  EXPECT_EQ(conn.error().message(), "unable to open database file (sqlite code 14)");
  // A refused open must not leave an empty file behind, or the next start would take it for an
  // existing database.
  EXPECT_FALSE(std::filesystem::exists(dir / "none.sqlite"));
}

// The user's conversations: the file and its journals are the owner's alone.
TEST(Connection, CreatedFileAndItsJournalsArePrivate) {
  testing_support::TempDir dir;
  auto options = options_for(dir / "a.sqlite");
  // WAL mode is what brings the -wal and -shm files into being. The connection must stay open
  // during the checks, since closing the last one normally removes both.
  options.journal_mode = JournalMode::Wal;
  auto conn = Connection::open(options).value();
  ASSERT_TRUE(conn.execute_script(Sql("CREATE TABLE t (i integer); INSERT INTO t VALUES (1)")).ok());
  for (const char* name : { "a.sqlite", "a.sqlite-wal", "a.sqlite-shm" }) {
    struct stat st {};
    ASSERT_EQ(::stat((dir / name).c_str(), &st), 0) << name;
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
}

TEST(Connection, LockedDatabaseFailsAfterTheBusyTimeout) {
  testing_support::TempDir dir;
  auto options = options_for(dir / "a.sqlite");
  options.journal_mode = JournalMode::Wal;
  auto holder = Connection::open(options).value();
  ASSERT_TRUE(holder.execute_script(Sql("CREATE TABLE t (a)")).ok());
  // The holder writes nothing after this, yet the other connection is locked out, so begin()
  // itself must take the write lock and not wait for the first write.
  auto tx = holder.begin().value();
  // Opening works while the lock is held; only the insert needs the write lock.
  auto other = Connection::open(options_for(dir / "a.sqlite", false)).value();
  auto write = other.execute(Statement(Sql("INSERT INTO t VALUES (1)")));
  ASSERT_TRUE(write.is_error());
  EXPECT_EQ(write.error().message(), "database is locked (sqlite code 5)");
  ASSERT_TRUE(tx.commit().ok());
  // The same connection succeeds once the lock is gone, so a timeout does not spoil it.
  EXPECT_TRUE(other.execute(Statement(Sql("INSERT INTO t VALUES (1)"))).ok());
}

// A file the process may only read. The tests may run as root, for whom
// permissions do not apply, so the check runs in a fresh child process that
// drops to an unprivileged user first.
TEST(ConnectionChild, DISABLED_OpenReadOnly) {
  const char* path = std::getenv("QUORVEL_READ_ONLY_DB");
  if (!path) GTEST_SKIP();
  // The group goes first: after setuid the process would no longer have the right to change it.
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
  auto conn = Connection::open(options_for(path, false));
  if (conn.ok()) _exit(1);
  // The exit code is the verdict for the parent: 0 for the expected message, 1 if the file opened,
  // 2 for another error, 3 if the privileges could not be dropped.
  _exit(conn.error().message() == std::string("the database file can only be read: ") + path ? 0 : 2);
}

TEST(Connection, ReadOnlyFileIsRefused) {
  testing_support::TempDir dir;
  auto path = dir / "ro.sqlite";
  {
    // The block closes the connection before the permissions change, so nothing holds the file
    // open for writing.
    auto conn = Connection::open(options_for(path)).value();
    ASSERT_TRUE(conn.execute_script(Sql("CREATE TABLE t (a)")).ok());
  }
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  // The child's user can now reach the file and create others beside it, so the file's own mode is
  // the only obstacle left.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  auto child = testing_support::run_child_test("ConnectionChild.DISABLED_OpenReadOnly",
                                               { "QUORVEL_READ_ONLY_DB=" + path.string() });
  // A child killed by a signal has no meaningful exit code, so this is checked first.
  EXPECT_TRUE(child.exited) << child.output;
  EXPECT_EQ(child.exit_code, 0) << child.output;
}

}  // namespace
