// Deleting a thread or a message in the database: the rows in one
// transaction, then the stored files they named (inside the files folder
// only); a refused delete keeps rows and files; a run stopped between the
// commit and the removals leaves a note that the next start finishes. The
// bookmark flag's write: true, or NULL when cleared.

#include "db/stored_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "db/message/delete_message.h"
#include "db/message/update_message_is_pinned.h"
#include "db/thread/delete_thread.h"
#include "db_fixture.h"
#include "models/message/latest_writes.h"

namespace stored_files_test {

using namespace test_fixtures;
namespace db = quorvel_ai_chat::db;
namespace sf = quorvel_ai_chat::db::stored_files;
namespace fs = std::filesystem;

void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

std::string file_content(const fs::path& path) {
  return R"([{"type":"text","text":"see"},{"type":"file","path":")" + path.string() + R"(","name":"a","file_type":"PNG"}])";
}

// One conversation of two threads, two messages each, each message naming a
// file of its own: what to delete is the first thread or its first message.
struct Store {
  MigratedDb db;
  fs::path files = db.dir / "files";
  std::int64_t conversation { 0 };
  std::vector<std::int64_t> threads;
  std::vector<std::int64_t> messages;  // thread 0: [0], [1]; thread 1: [2], [3]
  std::vector<fs::path> named;          // the file of each message

  Store() {
    auto c = rows(db.pool, Statement(Sql("INSERT INTO conversations (name) VALUES ('c') RETURNING id")));
    conversation = c.at(0).try_get_i64("id").value().value();
    for (int t = 0; t < 2; ++t) {
      auto r = rows(db.pool, Statement(Sql("INSERT INTO threads (conversation_id) VALUES (?) RETURNING id"), {Value(conversation)}));
      threads.push_back(r.at(0).try_get_i64("id").value().value());
      for (int m = 0; m < 2; ++m) {
        const fs::path file = files / ("t" + std::to_string(t) + "m" + std::to_string(m) + ".png");
        touch(file);
        named.push_back(file);
        auto inserted = rows(db.pool, Statement(Sql("INSERT INTO messages (thread_id, role, content, is_pinned) VALUES (?, 'User', ?, 1) RETURNING id"),
                                                {Value(threads.back()), Value(file_content(file))}));
        messages.push_back(inserted.at(0).try_get_i64("id").value().value());
      }
    }
  }
  std::int64_t count_of(const std::string& where) {
    return count(db.pool, Statement(Sql::program_text("SELECT count(*) FROM " + where)));
  }
  bool notes_left() { return fs::exists(sf::pending_removals_dir(files)) && !fs::is_empty(sf::pending_removals_dir(files)); }
};

struct Kind {
  const char* what;
  sf::RowTable table;
  // The rows left of messages and threads, and which files go.
  std::int64_t messages_left;
  std::int64_t threads_left;
  std::vector<bool> gone;
};

const Kind kKinds[] = {
    {"a thread: its messages and their files", sf::RowTable::Threads, 2, 1, {true, true, false, false}},
    {"a message: its row and its file", sf::RowTable::Messages, 3, 2, {true, false, false, false}},
};

std::int64_t target(const Store& s, sf::RowTable table) {
  return table == sf::RowTable::Threads ? s.threads[0] : s.messages[0];
}

xstd::Result<void> delete_one(Store& s, sf::RowTable table) {
  return s.db.pool.run_blocking([&](Connection& c) {
    return table == sf::RowTable::Threads ? db::thread::delete_thread(c, s.files, s.threads[0])
                                          : db::message::delete_message(c, s.files, s.messages[0]);
  });
}

TEST(DeleteRowsAndFiles, RowsGoThenTheirStoredFilesOnly) {
  for (const Kind& k : kKinds) {
    Store s;
    const fs::path users_own = s.db.dir / "mine" / "photo.png";
    touch(users_own);
    // The user's own file named by the same message: it stays.
    exec(s.db.pool, Statement(Sql("UPDATE messages SET content = ? WHERE id = ?"),
                              {Value(R"([{"type":"file","path":")" + s.named[0].string() + R"(","name":null,"file_type":"PNG"},)"
                                     R"({"type":"file","path":")" + users_own.string() + R"(","name":null,"file_type":"PNG"}])"),
                               Value(s.messages[0])}));
    auto deleted = delete_one(s, k.table);
    ASSERT_TRUE(deleted.ok()) << k.what << ": " << deleted.error().display_chain();
    EXPECT_EQ(s.count_of("messages"), k.messages_left) << k.what;
    EXPECT_EQ(s.count_of("threads"), k.threads_left) << k.what;
    EXPECT_EQ(s.count_of("conversations"), 1) << k.what;
    for (std::size_t i = 0; i < s.named.size(); ++i) EXPECT_EQ(!fs::exists(s.named[i]), k.gone[i]) << k.what << " file " << i;
    EXPECT_TRUE(fs::exists(users_own)) << k.what;
    EXPECT_FALSE(s.notes_left()) << k.what;
    // Deleting what is gone already is no error and removes nothing more.
    EXPECT_TRUE(delete_one(s, k.table).ok()) << k.what;
  }
}

TEST(DeleteRowsAndFiles, AFileRemovedByHandLetsTheRestGoOn) {
  for (const Kind& k : kKinds) {
    Store s;
    fs::remove(s.named[0]);
    ASSERT_TRUE(delete_one(s, k.table).ok()) << k.what;
    EXPECT_EQ(s.count_of("messages"), k.messages_left) << k.what;
    if (k.table == sf::RowTable::Threads) EXPECT_FALSE(fs::exists(s.named[1])) << k.what;
  }
}

TEST(DeleteRowsAndFiles, ARefusedDeleteKeepsRowsAndFiles) {
  for (const Kind& k : kKinds) {
    Store s;
    const char* table = k.table == sf::RowTable::Threads ? "threads" : "messages";
    exec(s.db.pool, Statement(Sql::program_text(std::string("CREATE TRIGGER refuse BEFORE DELETE ON ") + table +
                                                " BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    auto deleted = delete_one(s, k.table);
    ASSERT_TRUE(deleted.is_error()) << k.what;
    EXPECT_NE(deleted.error().display_chain().find("refused"), std::string::npos) << k.what;
    EXPECT_EQ(s.count_of("messages"), 4) << k.what;
    for (const auto& f : s.named) EXPECT_TRUE(fs::exists(f)) << k.what;
    EXPECT_FALSE(s.notes_left()) << k.what;
  }
}

TEST(DeleteRowsAndFiles, ANoteOfAStoppedRunIsFinishedAtTheNextStart) {
  for (const Kind& k : kKinds) {
    Store s;
    // The run stops after the commit, before the removals.
    auto cut = s.db.pool.run_blocking([&](Connection& c) {
      fs::path note;
      auto deleted = sf::delete_rows_on(c, s.files, {k.table, {target(s, k.table)}}, &note);
      EXPECT_FALSE(note.empty()) << k.what;
      return deleted;
    });
    ASSERT_TRUE(cut.ok()) << k.what;
    EXPECT_TRUE(fs::exists(s.named[0])) << k.what;
    // A note whose rows are still stored: its commit never happened.
    std::ofstream(sf::pending_removals_dir(s.files) / "uncommitted.json")
        << R"({"conversation_ids":[],"thread_ids":[)" << s.threads[1] << R"(],"files":[")" << s.named[3].string() << R"("]})";
    auto finished = s.db.pool.run_blocking([&](Connection& c) { return sf::finish_pending_file_removals(c, s.files); });
    ASSERT_TRUE(finished.ok()) << k.what;
    EXPECT_EQ(*finished, 2u) << k.what;
    for (std::size_t i = 0; i < s.named.size(); ++i) EXPECT_EQ(!fs::exists(s.named[i]), k.gone[i]) << k.what << " file " << i;
    EXPECT_FALSE(s.notes_left()) << k.what;
  }
}

TEST(UpdateMessageIsPinned, TrueOrNull) {
  Store s;
  auto flag = [&] {
    return rows(s.db.pool, Statement(Sql("SELECT is_pinned FROM messages WHERE id = ?"), {Value(s.messages[1])}))
        .at(0)
        .try_get_i64("is_pinned")
        .value();
  };
  ASSERT_TRUE(s.db.pool.run_blocking([&](Connection& c) { return db::message::update_message_is_pinned(c, s.messages[1], false); }).ok());
  EXPECT_EQ(flag(), std::nullopt);
  ASSERT_TRUE(s.db.pool.run_blocking([&](Connection& c) { return db::message::update_message_is_pinned(c, s.messages[1], true); }).ok());
  EXPECT_EQ(flag(), std::optional<std::int64_t>(1));
  EXPECT_EQ(s.count_of("messages WHERE is_pinned IS NULL"), 0);
}

// The writes of one message's field: the newest value wins whatever order
// they run in; a failure of the newest puts back the value last stored.
TEST(LatestWrites, TheLastChangeIsStoredWhateverTheOrder) {
  using Writes = quorvel_ai_chat::models::message::LatestWrites<int>;
  Writes writes;
  std::vector<int> stored;
  auto store = [&](const int& v) -> xstd::Result<void> {
    stored.push_back(v);
    return xstd::ok();
  };
  auto first = writes.ask(7, 0, 1);
  auto second = writes.ask(7, 1, 2);
  // The second runs first, then the first, late: both store 2.
  ASSERT_TRUE(writes.write(second, store).ok());
  ASSERT_TRUE(writes.write(first, store).ok());
  EXPECT_EQ(stored, (std::vector<int> {2, 2}));
  EXPECT_EQ(writes.finish(second, false), std::nullopt);
  EXPECT_EQ(writes.finish(first, false), std::nullopt);
  EXPECT_EQ(writes.open_messages(), 0u);

  // A failed newest write: back to what the row holds.
  auto fail = [](const int&) -> xstd::Result<void> { return xstd::error("refused"); };
  auto a = writes.ask(7, 2, 3);
  ASSERT_TRUE(writes.write(a, store).ok());
  auto b = writes.ask(7, 3, 4);
  EXPECT_TRUE(writes.write(b, fail).is_error());
  EXPECT_EQ(writes.finish(a, false), std::nullopt);
  EXPECT_EQ(writes.finish(b, true), std::optional<int>(3));
  // A failure that a newer change follows puts nothing back.
  auto c = writes.ask(7, 3, 5);
  EXPECT_TRUE(writes.write(c, fail).is_error());
  auto d = writes.ask(7, 5, 6);
  EXPECT_EQ(writes.finish(c, true), std::nullopt);
  ASSERT_TRUE(writes.write(d, store).ok());
  EXPECT_EQ(writes.finish(d, false), std::nullopt);
  EXPECT_EQ(stored.back(), 6);
}

}  // namespace stored_files_test
