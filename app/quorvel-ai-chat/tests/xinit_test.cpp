/*
 * Drives the start-up path of the main database: make the folder, open the file, run the
 * migrations, and report a typed failure when one of these cannot be done. The failure tests
 * prepare a data folder, take a snapshot of its files, try to open it, then compare message,
 * failure kind and files. Cases that need other rights or a full disk run in a child process,
 * which is told what to do through environment variables and answers through its exit code and
 * printed lines. The parent and child must therefore agree on those names, codes and line
 * prefixes.
 */
#include "db/xinit.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>

#include "app/start_failure.h"
#include "db/migrate.h"
#include "db_fixture.h"
#include "scheduler/block_on.h"
#include "testing/db_child_process.h"
#include "testing/test_program.h"
#include "xdb/migrate.h"
#include "xdb/open_failure.h"
#include "xlog/xlog.h"

namespace xinit_test {

using namespace test_fixtures;
using quorvel_ai_chat::db::open_main_db;
using quorvel_ai_chat::db::xinit;
using xdb::OpenFailure;

// Starts from a path that does not exist yet, so the folder, the file, the log lines and the
// seeded prompts all have to come from this one call.
TEST(Xinit, CreatesTheFolderAndTheCurrentDatabase) {
  testing_support::TempDir dir;
  xlog::ScopedCapture capture;
  auto main_db = xinit(dir / "data");
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "db" / "main.sqlite"));
  EXPECT_TRUE(capture.contains("quorvel_ai_chat::db::xinit", "init main db"));
  EXPECT_TRUE(capture.contains("quorvel_ai_chat::db::xinit", "migrate main db"));
  EXPECT_TRUE(capture.contains("xdb::migrate", "xdb::migrate"));
  // This count follows from what the migrations insert, so a step that adds or removes prompts has
  // to change it too.
  EXPECT_EQ(count(main_db.pool, Statement(Sql("SELECT count(*) FROM prompts"))), 218);
  // The migration's connection went back to the pool.
  EXPECT_TRUE(main_db.pool.run_blocking([](Connection& c) { return c.ping(); }).ok());
  main_db.pool.close_blocking();
  EXPECT_EQ(main_db.pool.size(), 0u);
}

// Every file of a folder, by name, with its bytes.
std::map<std::string, std::string> files_in(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  // With the error code given, a folder that is missing or cannot be read yields an empty map
  // instead of an exception. The case that removes the db folder relies on this: both of its
  // snapshots are empty.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    files[entry.path().filename().string()] = testing_support::read_file(entry.path());
  return files;
}

// A database whose steps stop at `steps` (all of them when none), closed.
void make_database(const std::filesystem::path& data, std::optional<std::size_t> steps = std::nullopt) {
  std::filesystem::create_directories(data / "db");
  auto pool = scheduler::block_on(xdb::init(data / "db" / "main.sqlite")).value();
  auto conn = pool.acquire_blocking().value();
  auto records = quorvel_ai_chat::db::migrate::main_db_migrations();
  // Cutting the list leaves a database of an older program. With 13, the first thirteen steps are
  // applied and the later ones are left for the start-up to run. The number must not exceed the
  // length of the list, as resize would then add blank records.
  if (steps) records.resize(*steps);
  // A failed assertion returns from this helper alone; the calling test goes on.
  ASSERT_TRUE(scheduler::block_on(xdb::migrate(conn, std::move(records))).ok());
  // The connection is given up and the pool closed before returning, so this helper has nothing
  // open when the caller cuts the file, changes its rights or takes a snapshot.
  conn.release();
  pool.close_blocking();
}

// Each file the start-up cannot use comes back as an error that says what
// is wrong, and the folder holds afterwards exactly what it held before:
// the same bytes, no journal of the attempt.
TEST(OpenMainDb, AFileItCannotUseIsReturnedAndLeftAsItWas) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& data)> prepare;
    std::string message;
    OpenFailure failure;
  };
  // Counted from the list rather than written down, so the case of the newer program stays one
  // step ahead as migrations are added. With 20 known steps, the inserted row has version 20 and
  // the message must name 20.
  const std::size_t known_steps = quorvel_ai_chat::db::migrate::main_db_migrations().size();
  // Each message is looked for inside the whole error chain, so it may be just the part that tells
  // this failure from the others.
  const Case cases[] = {
      {"garbage bytes",
       [](const auto& data) { testing_support::write_file(data / "db" / "main.sqlite", std::string(8192, 'Z')); },
       "file is not a database (sqlite code 26)", OpenFailure::Damaged},
      {"a database cut to a third",
       [](const auto& data) {
         // Begins with a complete, migrated database, so the header is still readable and the
         // damage shows only as missing pages.
         make_database(data);
         const auto path = data / "db" / "main.sqlite";
         std::filesystem::resize_file(path, std::filesystem::file_size(path) / 3);
       },
       "database disk image is malformed", OpenFailure::Damaged},
      {"migrated by a newer program",
       [&](const auto& data) {
         // The extra row is added on top of a full migration, which leaves the unknown version as
         // the one thing wrong with the database.
         make_database(data);
         auto pool = scheduler::block_on(xdb::init(data / "db" / "main.sqlite")).value();
         exec(pool, Statement(Sql("INSERT INTO _xdb_migrations (version, description, success, checksum, execution_time) "
                                  "VALUES (?, 'Future', TRUE, x'00', 1)"),
                              {static_cast<std::int64_t>(known_steps)}));
         pool.close_blocking();
       },
       "migration " + std::to_string(known_steps) +
           " was applied to this database but is unknown to this program (the database is newer)",
       OpenFailure::Newer},
      {"a folder in the file's place",
       [](const auto& data) { std::filesystem::create_directories(data / "db" / "main.sqlite"); },
       "unable to open database file", OpenFailure::NoRights},
  };
  // A fresh folder for each case keeps one case's files out of the next one's snapshot.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    const auto data = dir / "data";
    // Made here because not each prepare function makes the folder itself; the garbage case writes
    // straight into it.
    std::filesystem::create_directories(data / "db");
    c.prepare(data);
    // Taken after the preparation and before the attempt, so any difference later is the work of
    // open_main_db.
    const auto before = files_in(data / "db");
    auto opened = open_main_db(data);
    ASSERT_TRUE(opened.is_error());
    EXPECT_NE(opened.error().display_chain().find(c.message), std::string::npos) << opened.error().display_chain();
    EXPECT_EQ(xdb::open_failure_of(opened.error()), c.failure);
    // The maps compare names as well as bytes, so a leftover journal file fails this even when the
    // database itself is unchanged.
    EXPECT_EQ(files_in(data / "db"), before);
  }
}

TEST(OpenMainDb, ADataFolderThatIsAFileIsReturned) {
  testing_support::TempDir dir;
  // The temporary stream is destroyed at the end of this statement, so the byte is flushed and the
  // file closed before the start-up meets it.
  std::ofstream(dir / "file") << "x";
  auto opened = open_main_db(dir / "file");
  ASSERT_TRUE(opened.is_error());
  EXPECT_EQ(opened.error().display_chain(), "the folder " + (dir / "file").string() + " cannot be made: Not a directory");
  EXPECT_EQ(testing_support::read_file(dir / "file"), "x");
}

TEST(OpenMainDb, ALockedNewDatabaseIsNotHalfMigrated) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir / "db");
  xdb::sqlite::ConnectOptions options;
  options.filename = (dir / "db" / "main.sqlite").string();
  options.create_if_missing = true;
  options.journal_mode = xdb::sqlite::JournalMode::Wal;
  // A second connection creates the file and keeps a transaction open on it, which is what the
  // start-up has to run into.
  auto holder = Connection::open(options).value();
  auto lock = holder.begin().value();
  xdb::InitOptions init_options;
  // The lock is not released during the attempt, so the whole timeout is spent waiting; a short
  // one keeps the test quick.
  init_options.busy_timeout = std::chrono::milliseconds(100);
  auto opened = open_main_db(dir.path(), init_options);
  ASSERT_TRUE(opened.is_error());
  EXPECT_EQ(opened.error().display_chain(), "while creating the migration table: database is locked (sqlite code 5)");
  EXPECT_EQ(xdb::open_failure_of(opened.error()), OpenFailure::Busy);
  // The holder ends its own transaction first, so that the query below sees what is committed in
  // the file. An empty sqlite_master means that not even the migration table was left behind.
  ASSERT_TRUE(lock.rollback().ok());
  auto tables = holder.fetch_all(Statement(Sql("SELECT name FROM sqlite_master"))).value();
  EXPECT_TRUE(tables.empty());
}

// Rights do not bind root, and a full disk takes a file system of its own:
// the start runs in a fresh child process that, as told, mounts a small
// file system over the database folder in a mount namespace of its own
// (the database copied into it, and compared with the original after), and
// drops to an unprivileged user. It prints what the start-up would show.
TEST(OpenMainDbChild, DISABLED_Open) {
  // The DISABLED_ prefix keeps this out of normal runs. If disabled tests are run by hand, the
  // missing variable makes it skip before it mounts anything or changes user.
  const char* data = std::getenv("QUORVEL_CHILD_DATA");
  if (!data) GTEST_SKIP();
  const std::filesystem::path db_dir = std::filesystem::path(data) / "db";
  const char* tmpfs = std::getenv("QUORVEL_CHILD_TMPFS_KIB");
  if (tmpfs) {
    // Read before the mount, because the mounted file system hides the folder's own files from
    // this process.
    const auto original = testing_support::read_file(db_dir / "main.sqlite");
    // Marking the whole tree private keeps the mount below from spreading to the parent's
    // namespace. Exit code 4 means that mounting is not possible here, which the parent turns into
    // a skip.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(4);
    const std::string size = std::string("size=") + tmpfs + "k,mode=0700";
    if (::mount("tmpfs", db_dir.c_str(), "tmpfs", 0, size.c_str()) != 0) _exit(4);
    testing_support::write_file(db_dir / "main.sqlite", original);
  }
  // The group is dropped before the user, since the process has no right to change its group once
  // it is no longer root. Mounting needs root as well and so comes earlier.
  if (std::getenv("QUORVEL_CHILD_UNPRIVILEGED") && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
  auto opened = open_main_db(data);
  // An open that succeeds is the unexpected result here, and the parent accepts code 0 alone.
  if (opened.ok()) _exit(1);
  std::cout << "failure=" << static_cast<int>(xdb::open_failure_of(opened.error())) << "\n";
  std::cout << quorvel_ai_chat::app::database_failure_text(db_dir / "main.sqlite", opened.error()) << "\n";
  std::cout.flush();
  if (tmpfs) {
    // What the file system holds after the attempt, for the parent to compare.
    for (const auto& entry : std::filesystem::directory_iterator(db_dir))
      std::cout << "left=" << entry.path().filename().string() << "\n";
    // The small file system belongs to this process's namespace and the parent cannot look into
    // it, so the database is copied out to a path beside the data folder.
    testing_support::write_file(std::filesystem::path(std::getenv("QUORVEL_CHILD_AFTER")), testing_support::read_file(db_dir / "main.sqlite"));
  }
  // _exit does not flush the streams, so without this the last lines could be lost.
  std::cout.flush();
  _exit(0);
}

// One run of the child: the environment added for it and the texts its output must hold. The
// remedy is the advice shown to the user, checked apart from the error message.
struct ChildCase {
  const char* what;
  std::function<void(const std::filesystem::path& data)> prepare;
  std::vector<std::string> env;
  std::string message;
  OpenFailure failure;
  std::string remedy;
};

TEST(OpenMainDb, FilesItMayNotWriteAndAFullDiskAreToldWithWhatToDo) {
  if (geteuid() != 0) GTEST_SKIP() << "the child needs root to drop to another user and to mount";
  const ChildCase cases[] = {
      {"a database file it may only read",
       [](const auto& data) {
         make_database(data);
         // Readable by all, writable by none but root; the folder open to
         // all, so that only the file stands in the way.
         std::filesystem::permissions(data / "db" / "main.sqlite",
                                      std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                          std::filesystem::perms::others_read,
                                      std::filesystem::perm_options::replace);
         std::filesystem::permissions(data, std::filesystem::perms::all, std::filesystem::perm_options::replace);
         std::filesystem::permissions(data / "db", std::filesystem::perms::all, std::filesystem::perm_options::replace);
       },
       {"QUORVEL_CHILD_UNPRIVILEGED=1"}, "the database file can only be read: ", OpenFailure::NoRights, "chown and chmod"},
      {"a data folder of another user",
       [](const auto& data) {
         // The loop has already made the db folder, so it is removed again. The data folder is
         // then left writable by its owner alone, and the unprivileged child fails when it tries
         // to make db.
         std::filesystem::remove_all(data / "db");
         std::filesystem::permissions(data, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                                std::filesystem::perms::others_exec,
                                      std::filesystem::perm_options::replace);
       },
       {"QUORVEL_CHILD_UNPRIVILEGED=1"}, "db cannot be made: Permission denied", OpenFailure::NoRights, "chown and chmod"},
      {"an older database on a full disk",
       [](const auto& data) { make_database(data, 13); },
       {}, "database or disk is full (sqlite code 13)", OpenFailure::NoSpace, "Free some space"},
  };
  for (const ChildCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    const auto data = dir / "data";
    std::filesystem::create_directories(data / "db");
    // The child may run as another user, who has to pass through the temporary folder to reach the
    // data in it.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all, std::filesystem::perm_options::add);
    c.prepare(data);
    const auto before = files_in(data / "db");
    std::vector<std::string> env = c.env;
    env.push_back("QUORVEL_CHILD_DATA=" + data.string());
    // The failure kind also serves as the switch for the mounted file system, so a new NoSpace
    // case gets the size limit without further settings.
    const bool full_disk = c.failure == OpenFailure::NoSpace;
    if (full_disk) {
      // The file, the shared-memory index's 32 KiB and a little more: the
      // step that writes the prompt library does not fit.
      const auto kib = std::filesystem::file_size(data / "db" / "main.sqlite") / 1024 + 32 + 48;
      // A database of 409600 bytes is 400 KiB, so the child gets 400 + 32 + 48 = 480 KiB.
      env.push_back("QUORVEL_CHILD_TMPFS_KIB=" + std::to_string(kib));
      env.push_back("QUORVEL_CHILD_AFTER=" + (dir / "after.sqlite").string());
    }
    auto child = testing_support::run_child_test("OpenMainDbChild.DISABLED_Open", env);
    if (full_disk && child.exited && child.exit_code == 4) GTEST_SKIP() << "no mount namespace here";
    ASSERT_TRUE(child.exited && child.exit_code == 0) << child.output;
    EXPECT_NE(child.output.find("failure=" + std::to_string(static_cast<int>(c.failure))), std::string::npos) << child.output;
    EXPECT_NE(child.output.find(c.message), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("Database file: " + (data / "db" / "main.sqlite").string()), std::string::npos) << child.output;
    EXPECT_NE(child.output.find(c.remedy), std::string::npos) << child.output;
    // For the full disk this shows only that the real folder was not touched, as the child worked
    // on a copy; the copy itself is compared below.
    EXPECT_EQ(files_in(data / "db"), before);
    if (full_disk) {
      EXPECT_EQ(testing_support::read_file(dir / "after.sqlite"), before.at("main.sqlite"));
      EXPECT_NE(child.output.find("left=main.sqlite\n"), std::string::npos) << child.output;
      // The trailing dash matches SQLite's side files, such as main.sqlite-wal and
      // main.sqlite-shm, but not the database itself.
      EXPECT_EQ(child.output.find("left=main.sqlite-"), std::string::npos) << child.output;
    }
  }
}

}  // namespace xinit_test
