/*
 * Checks the built-in set of example conversations, first as data in memory and then as rows
 * written by `create_onboarding_conversations`. The write tests run that task to its end on a
 * fresh migrated database and query the tables afterwards, taking `onboarding_conversations()` as
 * the reference for texts and order. Two of them plant SQLite triggers beforehand, one to shift
 * timestamps in the middle of the write and one to make it fail there.
 */
#include "app/onboarding/create_onboarding_conversations.h"

#include <gtest/gtest.h>

#include "db/conversation/read_conversation_previews.h"
#include "db/message/message_from_row.h"
#include "db_fixture.h"
#include "scheduler/block_on.h"

namespace {

using namespace test_fixtures;
using namespace quorvel_ai_chat::app::onboarding;

TEST(Onboarding, SetHasItsShape) {
  auto set = onboarding_conversations("assets.example");
  std::vector<std::string> names;
  std::size_t threads = 0, messages = 0;
  for (auto& c : set) {
    names.push_back(c.name);
    threads += c.threads.size();
    for (auto& t : c.threads) messages += t.messages.size();
  }
  EXPECT_EQ(names, (std::vector<std::string> { "Multi-Thread Brainstorming", "Infographic Image Generation",
                                               "Short Video Generation", "Search and Answer from Collected Info",
                                               "LaTeX Math Tutor", "Travel Planner with Search + Visuals" }));
  // Three threads belong to the brainstorming conversation, which leaves five for the other five
  // conversations: 3 + 5 = 8.
  EXPECT_EQ(threads, 8u);
  EXPECT_EQ(messages, 24u);
  const auto& m2a = set[1].threads[0].messages[1].text;
  EXPECT_TRUE(m2a.starts_with("Absolutely — here is a strong image generation prompt for that infographic:"));
  EXPECT_TRUE(m2a.ends_with("Here is the generated infographic.\n\n"
                            "<img src=\"https://assets.example/quorvel-ai-chat/onboarding/image.jpg\" class=\"assistant-content\" />"));
  EXPECT_TRUE(set[2].threads[0].messages[1].text.ends_with(
      "<video src=\"https://assets.example/quorvel-ai-chat/onboarding/video.mp4\" class=\"assistant-content\" />"));
  // The three brainstorming threads share the question and differ in the answer.
  EXPECT_EQ(set[0].threads[0].messages[0].text, set[0].threads[2].messages[0].text);
  EXPECT_NE(set[0].threads[0].messages[1].text, set[0].threads[1].messages[1].text);
  // The C++ escapes stand for single backslashes, so this checks that the LaTeX commands are in
  // the text as `\frac` and `\quad`, with no backslash lost or doubled.
  EXPECT_NE(set[4].threads[0].messages[1].text.find("x = \\frac{1}{2} \\quad \\text{or} \\quad x = -2"), std::string::npos);
}

TEST(Onboarding, WritesEveryRowInOneTransaction) {
  MigratedDb db;
  ASSERT_TRUE(scheduler::block_on(create_onboarding_conversations(db.pool)).ok());
  // The column conditions are part of the count, so a single conversation with, say, web search
  // switched on would give 5 instead of 6.
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM conversations WHERE provider_id IS NULL AND "
                                         "is_temporary = 0 AND is_web_search_enabled = 0 AND name IS NOT NULL"))),
            6);
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM threads WHERE provider_id IS NULL AND model_id IS NULL "
                                         "AND temperature IS NULL AND top_k IS NULL AND system_prompt IS NULL"))),
            8);
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM messages WHERE token_count IS NULL"))), 24);
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(DISTINCT conversation_id) FROM threads WHERE conversation_id = "
                                         "(SELECT id FROM conversations WHERE name = 'Multi-Thread Brainstorming')"))),
            1);
  // Stored as JSON strings that read back to the texts, in order.
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM messages WHERE json_type(content) = 'text'"))), 24);
  auto set = onboarding_conversations();
  std::vector<std::string> expected;
  for (auto& c : set)
    for (auto& t : c.threads)
      for (auto& m : t.messages) expected.push_back(m.text);
  // Ordering by id gives the order of insertion, which has to match the nested walk above:
  // conversation by conversation, thread by thread, message by message.
  auto stored = rows(db.pool, Statement(Sql("SELECT * FROM messages ORDER BY id")));
  // Must stop the test on a mismatch, because the loop indexes `expected` by the positions of
  // `stored`.
  ASSERT_EQ(stored.size(), expected.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    auto message = quorvel_ai_chat::db::message::message_from_row(stored[i]);
    ASSERT_TRUE(message.content);
    ASSERT_TRUE(message.content->is_text());
    EXPECT_EQ(message.content->text()->view(), expected[i]);
  }
}

// The set written across the turn of a second (the trigger dates the
// first two conversations back, as a slow write would) still carries one
// time, and the sidebar lists it in its order.
TEST(Onboarding, ASetWrittenAcrossASecondsTurnCarriesOneTimeAndKeepsItsOrder) {
  MigratedDb db;
  // Ids start at 1 in the fresh database, so inserting the third conversation sets rows 1 and 2 to
  // the year 2000 while the write is still going on.
  exec(db.pool, Statement(Sql("CREATE TRIGGER tick AFTER INSERT ON conversations WHEN NEW.id = 3 BEGIN "
                              "UPDATE conversations SET created_at = '2000-01-01 00:00:00', "
                              "updated_at = '2000-01-01 00:00:00' WHERE id < 3; END")));
  ASSERT_TRUE(scheduler::block_on(create_onboarding_conversations(db.pool)).ok());
  for (const char* table : {"conversations", "threads", "messages"}) {
    SCOPED_TRACE(table);
    // One shared time gives 1 + 1 = 2. Had the shifted conversations kept their own times, the sum
    // for that table would be 2 + 2 = 4.
    const std::string sql = std::string("SELECT count(DISTINCT created_at) + count(DISTINCT updated_at) FROM ") + table;
    EXPECT_EQ(count(db.pool, Statement(Sql::program_text(sql))), 2);
  }
  auto previews = db.pool.run_blocking([](xdb::sqlite::Connection& conn) {
    return quorvel_ai_chat::db::conversation::read_conversation_previews_on(conn);
  });
  ASSERT_TRUE(previews.ok()) << previews.error().display_chain();
  std::vector<std::string> listed;
  for (const auto& preview : *previews) listed.push_back(std::string(preview.name->view()));
  std::vector<std::string> written;
  for (const auto& conversation : onboarding_conversations()) written.push_back(conversation.name);
  // Equal times cannot order the sidebar by themselves, so this also pins how ties are listed: the
  // first conversation written comes first.
  EXPECT_EQ(listed, written);
}

TEST(Onboarding, FailureOnTheTwentiethMessageLeavesNothing) {
  MigratedDb db;
  // The condition is tested before each insert, so it holds when 19 rows exist and the 20th is on
  // its way. `RAISE(ABORT)` undoes just the failing statement; the 19 earlier messages, their
  // threads and conversations vanish only if the writer rolls its transaction back.
  exec(db.pool, Statement(Sql("CREATE TRIGGER fail_20 BEFORE INSERT ON messages WHEN (SELECT count(*) FROM messages) = 19 "
                              "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
  auto result = scheduler::block_on(create_onboarding_conversations(db.pool));
  ASSERT_TRUE(result.is_error());
  EXPECT_EQ(result.error().message(), "disk full (sqlite code 1811)");
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM conversations"))), 0);
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM threads"))), 0);
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM messages"))), 0);
  // Written again later, the whole set appears.
  exec(db.pool, Statement(Sql("DROP TRIGGER fail_20")));
  // Runs on the same pool, so the failed attempt must not have left a transaction open that blocks
  // this one.
  ASSERT_TRUE(scheduler::block_on(create_onboarding_conversations(db.pool)).ok());
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM messages"))), 24);
}

}  // namespace
