// The rows a new conversation starts with and the flag writes of the input
// bar's toggles, on a real database file: one transaction for the
// conversation and its threads (nothing left when the second thread's
// insert fails), the settings stored as given, flags as TRUE or NULL.

#include <gtest/gtest.h>

#include "db/conversation/update_conversation_is_temporary.h"
#include "db/conversation/update_conversation_is_web_search_enabled.h"
#include "db_fixture.h"
#include "windows/ai_chat_window/xhelper/ai_chat_window_state/create_conversation_and_threads.h"

namespace {

using namespace test_fixtures;
using quorvel_ai_chat::db::thread::ThreadSettings;
using quorvel_ai_chat::windows::ai_chat_window::xhelper::ai_chat_window_state::create_conversation_and_thread_rows;
using quorvel_ai_chat::windows::ai_chat_window::xhelper::ai_chat_window_state::CreatedConversation;

// Runs the row creation on one pooled connection, as one blocking call; the last argument is how
// many threads the conversation starts with.
xstd::Result<CreatedConversation> create(Pool& pool, const ThreadSettings& settings, bool temporary, bool web_search,
                                         std::size_t threads) {
  return pool.run_blocking([&](Connection& c) {
    return create_conversation_and_thread_rows(c, settings, temporary, web_search, threads);
  });
}

// The least a start needs in these tests. Every other setting stays unset and is expected as NULL
// in the table.
ThreadSettings model_only() {
  ThreadSettings s;
  s.provider_id = xstd::SharedString("open-ai");
  s.model_id = xstd::SharedString("gpt-4o");
  return s;
}

TEST(ConversationRows, TwoThreadsOfOneModelAndFlagsStoredAsTrueOrNull) {
  MigratedDb db;
  auto permanent = create(db.pool, model_only(), false, false, 2);
  ASSERT_TRUE(permanent.ok()) << permanent.error().display_chain();
  ASSERT_EQ(permanent->thread_ids.size(), 2u);
  // Ids are handed back in the order the threads were inserted, so the first thread has the lower
  // one.
  EXPECT_LT(permanent->thread_ids[0], permanent->thread_ids[1]);
  // The conditions sit in the WHERE clause, so one wrong column turns the count from 1 to 0. IS
  // NULL is needed because a comparison with = NULL is never true in SQL.
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM conversations WHERE id = ? AND provider_id = 'open-ai' AND "
                                         "is_temporary IS NULL AND is_web_search_enabled IS NULL"),
                                     {Value(permanent->conversation_id)})),
            1);
  // Both threads must match every condition; a second thread that missed a setting would give 1
  // here.
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM threads WHERE conversation_id = ? AND provider_id = 'open-ai' AND "
                                         "model_id = 'gpt-4o' AND reasoning_effort IS NULL AND system_prompt IS NULL AND "
                                         "message_context_limit IS NULL AND output_token_limit IS NULL AND temperature IS NULL AND "
                                         "presence_penalty IS NULL AND frequency_penalty IS NULL AND top_p IS NULL AND top_k IS NULL"),
                                     {Value(permanent->conversation_id)})),
            2);
  auto temporary = create(db.pool, model_only(), true, true, 1);
  ASSERT_TRUE(temporary.ok());
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM conversations WHERE id = ? AND is_temporary IS TRUE AND "
                                         "is_web_search_enabled IS TRUE"),
                                     {Value(temporary->conversation_id)})),
            1);
}

TEST(ConversationRows, EverySettingIsStoredAsGiven) {
  MigratedDb db;
  ThreadSettings s = model_only();
  s.reasoning_effort = xstd::SharedString("TWO");
  // Quotes, a semicolon, a line feed and a comment mark would break the statement if the prompt
  // were joined into its text, so this passes only when the value is bound.
  s.system_prompt = xstd::SharedString("Say \"hi\";\n-- then stop'");
  s.message_context_limit = 4;
  s.output_token_limit = 2048;
  s.temperature = 0.25;
  // Zero and negative numbers are valid penalties as far as storage goes, so a sign lost on the
  // way would show here.
  s.presence_penalty = -0.5;
  s.frequency_penalty = 1.5;
  s.top_p = 0.9;
  s.top_k = 40;
  auto created = create(db.pool, s, false, false, 1);
  ASSERT_TRUE(created.ok());
  auto found = rows(db.pool, Statement(Sql("SELECT * FROM threads WHERE id = ?"), {Value(created->thread_ids.at(0))}));
  ASSERT_EQ(found.size(), 1u);
  // Reading back through the program's own row mapping tests both directions: a column swapped in
  // the insert or in the mapping gives a wrong field below.
  auto row = quorvel_ai_chat::db::thread::thread_row_from_row(found[0]);
  EXPECT_EQ(row.reasoning_effort, s.reasoning_effort);
  EXPECT_EQ(row.system_prompt, s.system_prompt);
  EXPECT_EQ(row.message_context_limit, 4);
  EXPECT_EQ(row.output_token_limit, 2048);
  EXPECT_EQ(row.temperature, 0.25);
  EXPECT_EQ(row.presence_penalty, -0.5);
  EXPECT_EQ(row.frequency_penalty, 1.5);
  // 0.9 has no exact binary form, so this equality needs the value to keep double precision
  // through the write and the read.
  EXPECT_EQ(row.top_p, 0.9);
  EXPECT_EQ(row.top_k, 40);
}

TEST(ConversationRows, ASecondThreadThatFailsTakesTheWholeStartBack) {
  MigratedDb db;
  // The trigger runs before the row is in the table: the first thread counts 0 and passes, the
  // second counts 1 and is refused.
  exec(db.pool, Statement(Sql("CREATE TRIGGER one_thread_only BEFORE INSERT ON threads "
                              "WHEN (SELECT count(*) FROM threads WHERE conversation_id = NEW.conversation_id) >= 1 "
                              "BEGIN SELECT RAISE(ABORT, 'second thread refused'); END")));
  auto created = create(db.pool, model_only(), true, true, 2);
  ASSERT_FALSE(created.ok());
  EXPECT_NE(created.error().display_chain().find("second thread refused"), std::string::npos) << created.error().display_chain();
  // In SQLite, RAISE(ABORT) undoes only the failing statement and leaves the transaction open. The
  // conversation and the first thread are gone only because the whole transaction is rolled back.
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM conversations"))), 0);
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM threads"))), 0);
  // The connection is fit for the next start.
  auto one = create(db.pool, model_only(), false, false, 1);
  // The trigger is still in place, but a single thread counts 0 and passes. A transaction left
  // open by the failure would get in the way of this start.
  ASSERT_TRUE(one.ok()) << one.error().display_chain();
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM threads"))), 1);
}

TEST(ConversationFlags, TheTogglesWriteTrueOrNullAndLeaveTheRestAlone) {
  using Write = xstd::Result<void> (*)(Connection&, std::int64_t, bool);
  // Both toggles have the same signature, so one body can test each writer against the column it
  // should change.
  struct Case {
    const char* column;
    Write write;
  };
  const Case cases[] = {{"is_temporary", &quorvel_ai_chat::db::conversation::update_conversation_is_temporary},
                        {"is_web_search_enabled", &quorvel_ai_chat::db::conversation::update_conversation_is_web_search_enabled}};
  for (const Case& c : cases) {
    // A fresh database for each column keeps the first toggle's writes out of the second one's
    // checks.
    MigratedDb db;
    auto created = create(db.pool, model_only(), false, false, 1);
    ASSERT_TRUE(created.ok());
    const std::int64_t id = created->conversation_id;
    auto other = create(db.pool, model_only(), false, false, 1);
    ASSERT_TRUE(other.ok());
    // Both rows get a fixed old time and name, so a toggle that also wrote the current time or
    // touched the name would be noticed.
    exec(db.pool, Statement(Sql("UPDATE conversations SET updated_at = '2020-01-02 03:04:05', name = 'Kept'")));
    const std::string column = c.column;
    // Gives the column's storage class and value as one string, such as "integer=1" or
    // "null=null". The time and the name are checked on each call, so every look at the flag also
    // covers them. The column name is joined into the text because names cannot be bound.
    const auto state = [&](std::int64_t which) {
      auto r = rows(db.pool, Statement(Sql::program_text("SELECT typeof(" + column + ") AS kind, " + column +
                                                         " AS value, updated_at, name FROM conversations WHERE id = ?"),
                                       {Value(which)}));
      auto kind = r.at(0).try_get_string("kind").value().value();
      auto value = r.at(0).try_get_i64("value").value();
      EXPECT_EQ(r.at(0).try_get_string("updated_at").value().value(), "2020-01-02 03:04:05") << column;
      EXPECT_EQ(r.at(0).try_get_string("name").value().value(), "Kept") << column;
      return kind + "=" + (value ? std::to_string(*value) : "null");
    };
    ASSERT_TRUE(db.pool.run_blocking([&](Connection& conn) { return c.write(conn, id, true); }).ok());
    EXPECT_EQ(state(id), "integer=1") << column;
    // The second conversation shows that the write is limited to the given id.
    EXPECT_EQ(state(other->conversation_id), "null=null") << column << ": another row";
    ASSERT_TRUE(db.pool.run_blocking([&](Connection& conn) { return c.write(conn, id, false); }).ok());
    // Switching off must restore NULL. A stored FALSE would read "integer=0", and queries that
    // test for IS NULL would miss the row.
    EXPECT_EQ(state(id), "null=null") << column << ": never FALSE";
  }
}

}  // namespace
