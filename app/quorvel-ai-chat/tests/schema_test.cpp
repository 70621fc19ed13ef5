/*
 * Pins down the rules that the migrated tables keep by themselves: cascading deletes, foreign
 * keys, required columns, fresh ids, timestamps and type affinity. Each test starts from its own
 * new database, writes through the create functions, and uses raw SQL where it needs a statement
 * they do not offer. Results are mostly checked by counting rows in SQL, so the row readers play
 * no part in a failure here.
 */
#include <gtest/gtest.h>

#include "db/conversation/create_conversation.h"
#include "db/message/create_message.h"
#include "db/thread/create_thread.h"
#include "db_fixture.h"

namespace schema_test {

using namespace test_fixtures;
using namespace quorvel_ai_chat;
using models::message::MessageRole;

TEST(Schema, CascadesDeleteThreadsAndMessages) {
  MigratedDb db;
  auto made = db.pool.run_blocking([](Connection& c) -> xstd::Result<std::int64_t> {
    auto conversation = TRY(db::conversation::create_conversation(c, std::nullopt, false, false));
    // Two threads with one message each, so that deleting one thread can be told apart from
    // deleting everything.
    for (int t = 0; t < 2; ++t) {
      auto thread = TRY(db::thread::create_thread(c, conversation, {}));
      TRY(db::message::create_message(c, thread, std::string("\"hi\""), MessageRole::User, std::nullopt));
    }
    return conversation;
  });
  ASSERT_TRUE(made.ok());
  // Takes away one thread and leaves one message, so the cascade reaches only the deleted thread's
  // messages.
  exec(db.pool, Statement(Sql("DELETE FROM threads WHERE id = (SELECT min(id) FROM threads)")));
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM messages"))), 1);
  // Goes down two levels: the conversation takes its remaining thread with it, and the thread
  // takes its message.
  exec(db.pool, Statement(Sql("DELETE FROM conversations WHERE id = ?"), { *made }));
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM threads"))), 0);
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM messages"))), 0);
}

TEST(Schema, RefusesOrphansAndMissingRoles) {
  MigratedDb db;
  // The database is new and holds no conversation, so 999 refers to nothing. SQLite checks foreign
  // keys only on connections that have the check turned on, so this also covers how the pool sets
  // up its connections.
  auto orphan_thread = db.pool.run_blocking([](Connection& c) { return db::thread::create_thread(c, 999, {}); });
  ASSERT_TRUE(orphan_thread.is_error());
  EXPECT_EQ(orphan_thread.error().message(), "FOREIGN KEY constraint failed (sqlite code 787)");
  auto orphan_message = db.pool.run_blocking([](Connection& c) {
    return db::message::create_message(c, 999, std::nullopt, MessageRole::User, std::nullopt);
  });
  ASSERT_TRUE(orphan_message.is_error());
  // The refused inserts must not leave a row behind.
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM threads"))), 0);
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM messages"))), 0);

  auto thread = db.pool.run_blocking([](Connection& c) -> xstd::Result<std::int64_t> {
    auto conversation = TRY(db::conversation::create_conversation(c, std::nullopt, false, false));
    return db::thread::create_thread(c, conversation, {});
  });
  // Raw SQL, because create_message takes a role as a parameter and could not leave it out.
  auto no_role = db.pool.run_blocking([&](Connection& c) {
    return c.execute(Statement(Sql("INSERT INTO messages (thread_id) VALUES (?)"), { *thread }));
  });
  ASSERT_TRUE(no_role.is_error());
  EXPECT_EQ(no_role.error().message(), "NOT NULL constraint failed: messages.role (sqlite code 1299)");
  // Content may be missing where the role may not: a reply has a row before it has any text.
  auto no_content = db.pool.run_blocking([&](Connection& c) {
    return db::message::create_message(c, *thread, std::nullopt, MessageRole::Assistant, std::nullopt);
  });
  ASSERT_TRUE(no_content.ok());
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM messages WHERE content IS NULL AND role = 'Assistant'"))), 1);
}

TEST(Schema, IdsAreNeverReusedAndTimestampsAgree) {
  MigratedDb db;
  auto make = [&] { return db.pool.run_blocking([](Connection& c) { return db::conversation::create_conversation(c, std::nullopt, false, false); }).value(); };
  make();
  // The deleted row has to be the one with the highest id. A plain SQLite key would hand out the
  // highest remaining id plus one, which is the deleted id again: after 1 and 2, with 2 deleted,
  // the next would be 2 and not 3.
  auto highest = make();
  exec(db.pool, Statement(Sql("DELETE FROM conversations WHERE id = ?"), { highest }));
  EXPECT_GT(make(), highest);
  // Two rows are left, the first and the last one made. The pattern wants a full date and time
  // down to the second, and both columns must agree on a row that was not changed.
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM conversations WHERE updated_at = created_at AND "
                                         "created_at GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"))),
            2);
  // Flags are stored as 1 and 0; the columns nobody wrote stay NULL.
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM conversations WHERE is_temporary = 0 AND "
                                         "typeof(is_temporary) = 'integer' AND is_pinned IS NULL"))),
            2);
}

TEST(Schema, ProviderMessageIdKeepsNumericAffinity) {
  MigratedDb db;
  auto thread = db.pool.run_blocking([](Connection& c) -> xstd::Result<std::int64_t> {
    auto conversation = TRY(db::conversation::create_conversation(c, std::nullopt, false, false));
    return db::thread::create_thread(c, conversation, {});
  });
  // Both ids are bound as text. SQLite turns the first into an integer because it reads as a
  // number, and leaves the second alone.
  for (const char* id : { "12345", "msg_01ab" }) {
    exec(db.pool, Statement(Sql("INSERT INTO messages (thread_id, role, provider_message_id) VALUES (?, 'Assistant', ?)"),
                            { *thread, id }));
  }
  // Asks SQLite for the stored type, since reading the value itself could hide the conversion.
  auto found = rows(db.pool, Statement(Sql("SELECT typeof(provider_message_id) AS t FROM messages ORDER BY id")));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(*found[0].try_get_string("t").value(), "integer");
  EXPECT_EQ(*found[1].try_get_string("t").value(), "text");
}

}  // namespace schema_test
