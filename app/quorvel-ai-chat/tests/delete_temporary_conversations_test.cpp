#include "db/conversation/delete_temporary_conversations.h"

#include <gtest/gtest.h>

#include <fstream>

#include "db_fixture.h"
#include "scheduler/block_on.h"

namespace {

using namespace test_fixtures;
using quorvel_ai_chat::db::conversation::delete_temporary_conversations;

std::string file_content(const std::filesystem::path& path) {
  return R"([{"type":"file","path":")" + path.string() + R"(","name":null,"file_type":"PNG"}])";
}

void touch(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

struct Store {
  MigratedDb db;
  std::filesystem::path files = db.dir / "files";

  std::int64_t next_id { 1 };
  // A conversation with one thread and one message naming `file`.
  void add(bool temporary, const std::filesystem::path& file) {
    const std::int64_t id = next_id++;
    exec(db.pool, Statement(Sql("INSERT INTO conversations (id, name, is_temporary) VALUES (?, 'c', ?)"),
                            {Value(id), Value(temporary)}));
    exec(db.pool, Statement(Sql("INSERT INTO threads (id, conversation_id) VALUES (?, ?)"), {Value(id), Value(id)}));
    exec(db.pool, Statement(Sql("INSERT INTO messages (thread_id, role, content) VALUES (?, 'User', ?)"),
                            {Value(id), Value(file_content(file))}));
  }
  std::size_t run() {
    auto task = delete_temporary_conversations(db.pool, files);
    if (!scheduler::block_on_for(task, std::chrono::seconds(20))) std::abort();
    auto removed = task.take_output();
    EXPECT_TRUE(removed.ok()) << removed.error().display_chain();
    return removed.ok() ? *removed : 0;
  }
};

TEST(DeleteTemporaryConversations, RemovesTheirRowsAndStoredFilesOnly) {
  Store s;
  const auto stored = s.files / "a.png";
  const auto kept_stored = s.files / "b.png";
  const auto users_own = s.db.dir / "mine" / "photo.png";
  const auto escaping = s.files / ".." / "mine" / "other.png";
  for (const auto& f : {stored, kept_stored, users_own, escaping}) touch(f);

  s.add(true, stored);
  s.add(true, users_own);
  s.add(true, escaping);
  s.add(false, kept_stored);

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
  EXPECT_EQ(s.run(), 1u);
  EXPECT_EQ(count(s.db.pool, Statement(Sql("SELECT count(*) FROM conversations"))), 1);
}

}  // namespace
