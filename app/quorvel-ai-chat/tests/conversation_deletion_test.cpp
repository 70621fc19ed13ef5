// Deleting conversations in the database: rows in one transaction (threads
// and messages by cascade), then the stored files inside the files folder,
// never through a link out of it; a refused delete keeps rows and files; a
// note left by a run stopped between commit and removal is finished at the
// next start. The thread limit: count and insert in one transaction.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "db/conversation/delete_conversation.h"
#include "db/thread/count_threads.h"
#include "db_fixture.h"
#include "scheduler/block_on.h"

namespace {

using namespace test_fixtures;
namespace conv = quorvel_ai_chat::db::conversation;
namespace fs = std::filesystem;

std::string file_content(const fs::path& path) {
  // The JSON is put together by hand with the path unescaped, so test paths must hold no quotes or
  // backslashes.
  return R"([{"type":"file","path":")" + path.string() + R"(","name":null,"file_type":"PNG"}])";
}

void touch(const fs::path& path) {
  // An output stream does not create missing folders, so without this step the file would silently
  // not be made.
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

// The files path is built from the database's temporary folder, so db has to be declared, and thus
// initialised, before it.
struct Store {
  MigratedDb db;
  fs::path files = db.dir / "files";

  // A conversation of `threads` threads, one message naming each file in each.
  std::int64_t add(const std::vector<fs::path>& named, int threads = 1) {
    auto inserted = rows(db.pool, Statement(Sql("INSERT INTO conversations (name) VALUES ('c') RETURNING id")));
    const std::int64_t id = inserted.at(0).try_get_i64("id").value().value();
    for (int t = 0; t < threads; ++t) {
      auto thread = rows(db.pool, Statement(Sql("INSERT INTO threads (conversation_id) VALUES (?) RETURNING id"), {Value(id)}));
      const std::int64_t thread_id = thread.at(0).try_get_i64("id").value().value();
      // Every thread gets its own message for each file, so 2 threads and 2 files make 4 messages
      // that name each file twice.
      for (const auto& f : named) {
        exec(db.pool, Statement(Sql("INSERT INTO messages (thread_id, role, content) VALUES (?, 'User', ?)"),
                                {Value(thread_id), Value(file_content(f))}));
      }
    }
    return id;
  }
  xstd::Result<conv::DeletedConversations> remove(std::int64_t id) {
    auto task = conv::delete_conversation(db.pool, files, id);
    // A fatal gtest assertion cannot be used in a function that returns a value, and a task that
    // has not finished has no output to take, so a timeout ends the test program.
    if (!scheduler::block_on_for(task, std::chrono::seconds(20))) std::abort();
    return task.take_output();
  }
  std::int64_t count_of(const char* table) {
    // A table name cannot be bound as a parameter, so it is joined into the text; callers pass
    // fixed names.
    return count(db.pool, Statement(Sql::program_text(std::string("SELECT count(*) FROM ") + table)));
  }
  // The existence check comes first because is_empty throws for a folder that is not there. A
  // missing folder counts as no notes.
  bool notes_left() { return fs::exists(conv::pending_removals_dir(files)) && !fs::is_empty(conv::pending_removals_dir(files)); }
};

TEST(DeleteConversation, RowsGoThenTheStoredFilesOnly) {
  Store s;
  const auto stored = s.files / "a.png";
  const auto users_own = s.db.dir / "mine" / "photo.png";
  const auto kept = s.files / "kept.png";
  for (const auto& f : {stored, users_own, kept}) touch(f);
  // The conversation to delete names one file inside the files folder and one outside it, each
  // from two threads.
  const auto id = s.add({stored, users_own}, 2);
  s.add({kept});
  auto deleted = s.remove(id);
  ASSERT_TRUE(deleted.ok()) << deleted.error().display_chain();
  EXPECT_EQ(deleted->conversations, 1u);
  EXPECT_EQ(deleted->thread_ids.size(), 2u);
  // What remains is the second conversation with its one thread and one message; one conversation,
  // two threads and four messages are gone.
  EXPECT_EQ(s.count_of("conversations"), 1);
  EXPECT_EQ(s.count_of("threads"), 1);
  EXPECT_EQ(s.count_of("messages"), 1);
  EXPECT_FALSE(fs::exists(stored));
  EXPECT_TRUE(fs::exists(users_own));
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_FALSE(s.notes_left());
}

TEST(DeleteConversation, ALinkInsideTheFilesFolderIsNotFollowedOut) {
  Store s;
  const auto outside = s.db.dir / "elsewhere" / "secret.png";
  touch(outside);
  fs::create_directories(s.files);
  // As text, the message's path lies below the files folder, but the link leads out of it. A check
  // on the path's text alone would let the outside file be deleted.
  fs::create_symlink(s.db.dir / "elsewhere", s.files / "link");
  const auto id = s.add({s.files / "link" / "secret.png"});
  ASSERT_TRUE(s.remove(id).ok());
  // Leaving the file alone does not hold the rows back.
  EXPECT_EQ(s.count_of("conversations"), 0);
  EXPECT_TRUE(fs::exists(outside)) << "the link's target lies outside the files folder";
}

TEST(DeleteConversation, ARefusedDeleteKeepsRowsAndFiles) {
  Store s;
  const auto stored = s.files / "a.png";
  touch(stored);
  const auto id = s.add({stored});
  // The trigger makes the row delete fail inside the database, which tests that no file is touched
  // before the rows are gone.
  exec(s.db.pool, Statement(Sql("CREATE TRIGGER refuse BEFORE DELETE ON conversations BEGIN SELECT RAISE(ABORT, 'refused'); END")));
  auto deleted = s.remove(id);
  ASSERT_TRUE(deleted.is_error());
  EXPECT_NE(deleted.error().display_chain().find("refused"), std::string::npos);
  EXPECT_EQ(s.count_of("conversations"), 1);
  EXPECT_EQ(s.count_of("messages"), 1);
  EXPECT_TRUE(fs::exists(stored));
  // A note left here would be for a delete that never took place, so it must go along with the
  // failed transaction.
  EXPECT_FALSE(s.notes_left());
}

TEST(DeleteConversation, ANoteOfAStoppedRunIsFinishedAtTheNextStart) {
  Store s;
  const auto stored = s.files / "a.png";
  const auto still_named = s.files / "b.png";
  touch(stored);
  touch(still_named);
  const auto id = s.add({stored});
  const auto kept_id = s.add({still_named});
  // The run stops after the commit, before the removals.
  auto cut = s.db.pool.run_blocking([&](Connection& c) {
    fs::path note;
    // This deals with the rows and the note but not with the files. Calling it alone therefore
    // leaves the state of a run that stopped halfway.
    auto deleted = conv::delete_conversations_on(c, s.files, {id}, &note);
    EXPECT_FALSE(note.empty());
    return deleted;
  });
  ASSERT_TRUE(cut.ok());
  EXPECT_TRUE(fs::exists(stored));
  // A note whose commit never happened: its conversation is still stored.
  fs::create_directories(conv::pending_removals_dir(s.files));
  std::ofstream(conv::pending_removals_dir(s.files) / "uncommitted.json")
      << R"({"conversation_ids":[)" << kept_id << R"(],"files":[")" << still_named.string() << R"("]})";
  // A note whose writing was broken off: its JSON ends inside the list and cannot be read.
  std::ofstream(conv::pending_removals_dir(s.files) / "cut.json") << R"({"conversation_ids":[)";
  auto finished = s.db.pool.run_blocking([&](Connection& c) { return conv::finish_pending_file_removals(c, s.files); });
  ASSERT_TRUE(finished.ok());
  EXPECT_EQ(*finished, 2u);
  EXPECT_FALSE(fs::exists(stored));
  // The note named this file, but its conversation still has its row, so the file is still in use
  // and must stay.
  EXPECT_TRUE(fs::exists(still_named));
  // The uncommitted and the unreadable note must go too, or every later start would meet them
  // again.
  EXPECT_FALSE(s.notes_left());
}

TEST(ThreadLimit, CountAndInsertInOneTransaction) {
  Store s;
  const auto id = s.add({}, 2);
  quorvel_ai_chat::db::thread::ThreadSettings settings;
  settings.provider_id = xstd::SharedString("open-ai");
  settings.model_id = xstd::SharedString("gpt-4o");
  // Two at once from two connections, at two threads: one passes.
  std::vector<std::optional<std::int64_t>> made(2);
  std::vector<std::thread> clicks;
  for (int i = 0; i < 2; ++i) {
    // The index is captured by value because the loop changes it while the threads run; the other
    // captures outlive the threads through the join below.
    clicks.emplace_back([&, i] {
      auto r = s.db.pool.run_blocking([&](Connection& c) {
        return quorvel_ai_chat::db::thread::create_thread_within_limit(c, id, settings, 3);
      });
      // A failure here leaves only the lambda, and the element stays empty for the check after the
      // join.
      ASSERT_TRUE(r.ok()) << r.error().display_chain();
      made[i] = *r;
    });
  }
  for (auto& t : clicks) t.join();
  // Either thread may win. Were the count and the insert separate steps, both could read 2, both
  // insert, and 4 threads would be stored.
  EXPECT_EQ(made[0].has_value() + made[1].has_value(), 1);
  EXPECT_EQ(s.count_of("threads"), 3);
  auto row = rows(s.db.pool, Statement(Sql("SELECT * FROM threads ORDER BY id DESC LIMIT 1")));
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0].try_get_string("provider_id").value(), std::optional<std::string>("open-ai"));
  // Settings that were not given must be stored as NULL, not as 0 or an empty string, so that "not
  // set" can be told from a chosen value.
  for (const char* column : {"reasoning_effort", "system_prompt", "message_context_limit", "output_token_limit", "temperature",
                             "presence_penalty", "frequency_penalty", "top_p", "top_k"}) {
    const Value* v = row[0].find(column);
    ASSERT_TRUE(v) << column;
    EXPECT_EQ(v->storage_class(), xdb::sqlite::StorageClass::Null) << column;
  }
  auto fourth = s.db.pool.run_blocking(
      [&](Connection& c) { return quorvel_ai_chat::db::thread::create_thread_within_limit(c, id, settings, 3); });
  ASSERT_TRUE(fourth.ok());
  // At three threads the call succeeds but gives no id: a full conversation is an answer, not an
  // error.
  EXPECT_FALSE(*fourth);
}

}  // namespace
