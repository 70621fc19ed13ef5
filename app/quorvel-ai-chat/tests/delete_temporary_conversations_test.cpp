/*
 * Checks the start-up clean-up that deletes temporary conversations together with their stored
 * files. Each test fills a real database through Store, takes a cut-off id by opening that
 * database again, and runs the clean-up up to that id. It then counts the remaining rows and looks
 * at the disk. The order matters: only conversations added before the cut-off was taken may be
 * removed, and files outside the files folder must survive.
 */
#include "db/conversation/delete_temporary_conversations.h"

#include <gtest/gtest.h>

#include <fstream>

#include "db_fixture.h"
#include "scheduler/block_on.h"

namespace delete_temporary_conversations_test {

using namespace test_fixtures;
using quorvel_ai_chat::db::conversation::delete_temporary_conversations;

std::string file_content(const std::filesystem::path& path) {
  return R"([{"type":"file","path":")" + path.string() + R"(","name":null,"file_type":"PNG"}])";
}

void touch(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

// The files path depends on the temporary folder inside db, so db must stay the first member.
struct Store {
  MigratedDb db;
  std::filesystem::path files = db.dir / "files";

  // A conversation with one thread and one message naming `file`; gives its id.
  std::int64_t add(bool temporary, const std::filesystem::path& file) {
    auto inserted = rows(db.pool, Statement(Sql("INSERT INTO conversations (name, is_temporary) VALUES ('c', ?) RETURNING id"),
                                            {Value(temporary)}));
    const std::int64_t id = inserted.at(0).try_get_i64("id").value().value();
    // The thread reuses the conversation's id, which works because each conversation here has
    // exactly one thread, and the message can then use the same number.
    exec(db.pool, Statement(Sql("INSERT INTO threads (id, conversation_id) VALUES (?, ?)"), {Value(id), Value(id)}));
    exec(db.pool, Statement(Sql("INSERT INTO messages (thread_id, role, content) VALUES (?, 'User', ?)"),
                            {Value(id), Value(file_content(file))}));
    return id;
  }
  // The cut-off of a start-up now: the database opened again.
  std::int64_t reopen() { return quorvel_ai_chat::db::xinit(db.dir.path()).last_conversation_id_at_open; }
  // Takes the cut-off at this moment, so every conversation added so far is within reach.
  std::size_t run() { return run(reopen()); }
  std::size_t run(std::int64_t last_id) {
    auto task = delete_temporary_conversations(db.pool, files, last_id);
    if (!scheduler::block_on_for(task, std::chrono::seconds(20))) std::abort();
    auto removed = task.take_output();
    EXPECT_TRUE(removed.ok()) << removed.error().display_chain();
    // A failed clean-up has already been reported above; 0 only gives the caller something to
    // compare.
    return removed.ok() ? *removed : 0;
  }
};

TEST(DeleteTemporaryConversations, RemovesTheirRowsAndStoredFilesOnly) {
  Store s;
  const auto stored = s.files / "a.png";
  const auto kept_stored = s.files / "b.png";
  const auto users_own = s.db.dir / "mine" / "photo.png";
  // The path begins with the files folder, but ".." leads out of it, so comparing the beginnings
  // of paths is not enough to protect this file.
  const auto escaping = s.files / ".." / "mine" / "other.png";
  for (const auto& f : {stored, kept_stored, users_own, escaping}) touch(f);

  s.add(true, stored);
  s.add(true, users_own);
  s.add(true, escaping);
  s.add(false, kept_stored);

  // Three of the four conversations are temporary. All three lose their rows, although only one of
  // them has a file that may be deleted.
  EXPECT_EQ(s.run(), 3u);
  EXPECT_EQ(count(s.db.pool, Statement(Sql("SELECT count(*) FROM conversations"))), 1);
  EXPECT_EQ(count(s.db.pool, Statement(Sql("SELECT count(*) FROM threads"))), 1);
  EXPECT_EQ(count(s.db.pool, Statement(Sql("SELECT count(*) FROM messages"))), 1);
  EXPECT_FALSE(std::filesystem::exists(stored));
  // Files outside the files folder belong to the user.
  EXPECT_TRUE(std::filesystem::exists(users_own));
  EXPECT_TRUE(std::filesystem::exists(escaping));
  EXPECT_TRUE(std::filesystem::exists(kept_stored));
}

TEST(DeleteTemporaryConversations, NothingTemporaryAndAMissingFileAreNoErrors) {
  Store s;
  s.add(false, s.files / "kept.png");
  EXPECT_EQ(s.run(), 0u);
  // The file of a temporary conversation may already be gone.
  s.add(true, s.files / "gone.png");
  // The conversation is counted even though its file was never made: a file that is already
  // missing does not stop the rows from going.
  EXPECT_EQ(s.run(), 1u);
  EXPECT_EQ(count(s.db.pool, Statement(Sql("SELECT count(*) FROM conversations"))), 1);
}

TEST(DeleteTemporaryConversations, KeepsTheTemporaryConversationsMadeAfterTheStartUp) {
  Store s;
  EXPECT_EQ(s.reopen(), 0);  // no conversation yet
  const auto earlier_file = s.files / "earlier.png";
  const auto current_file = s.files / "current.png";
  touch(earlier_file);
  touch(current_file);
  const std::int64_t earlier = s.add(true, earlier_file);
  s.add(false, s.files / "kept.png");
  const std::int64_t cutoff = s.reopen();
  // The ordinary conversation came last, so the cut-off is its id and not that of the last
  // temporary one: ids 1 and 2 give 2.
  EXPECT_EQ(cutoff, earlier + 1);
  // Made by this run before the clean-up got its turn, and one whose id
  // passes a deleted row's: neither is from an earlier run.
  const std::int64_t current = s.add(true, current_file);
  exec(s.db.pool, Statement(Sql("DELETE FROM conversations WHERE id = ?"), {Value(current)}));
  const std::int64_t later = s.add(true, current_file);
  // The id of a deleted row is not given out again: after 3 is deleted, the next is higher than 3.
  // A new conversation therefore cannot slip below an older cut-off.
  EXPECT_GT(later, current);

  EXPECT_EQ(s.run(cutoff), 1u);
  auto left = rows(s.db.pool, Statement(Sql("SELECT id FROM conversations ORDER BY id")));
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].try_get_i64("id").value().value_or(-1), cutoff);
  EXPECT_EQ(left[1].try_get_i64("id").value().value_or(-1), later);
  // One message each for the ordinary and the later conversation; the one of the deleted
  // conversation went with its row.
  EXPECT_EQ(count(s.db.pool, Statement(Sql("SELECT count(*) FROM messages"))), 2);
  EXPECT_FALSE(std::filesystem::exists(earlier_file));
  EXPECT_TRUE(std::filesystem::exists(current_file));
  // The next start-up counts it as an earlier run's.
  EXPECT_EQ(s.run(), 1u);
  EXPECT_EQ(count(s.db.pool, Statement(Sql("SELECT count(*) FROM conversations"))), 1);
}

}  // namespace delete_temporary_conversations_test
