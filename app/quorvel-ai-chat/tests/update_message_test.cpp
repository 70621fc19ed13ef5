// The reply writers of a message row on a real database file, a trigger
// refusing a write, and one streamed event merged into a message.

#include <gtest/gtest.h>

#include "db/conversation/create_conversation.h"
#include "db/message/create_message.h"
#include "db/message/message_from_row.h"
#include "db/message/update_message.h"
#include "db/thread/create_thread.h"
#include "db_fixture.h"
#include "models/message/apply_response.h"

namespace update_message_test {

using namespace test_fixtures;
using namespace quorvel_ai_chat;
using models::message::Message;
using models::message::MessageRole;
using ai::provider::xresponse::Response;

// The ids chain: the conversation's id is needed for the thread and the thread's id for the
// message, so the order is fixed. TRY leaves the closure at the first error. The row starts with
// no content, which the refused-write test relies on when it looks for NULL afterwards.
std::int64_t assistant_row(Pool& pool) {
  return pool
      .run_blocking([](Connection& c) -> xstd::Result<std::int64_t> {
        auto conversation = TRY(db::conversation::create_conversation(c, std::nullopt, false, false));
        auto thread = TRY(db::thread::create_thread(c, conversation, {}));
        return db::message::create_message(c, thread, std::nullopt, MessageRole::Assistant, std::nullopt);
      })
      .value();
}

// EXPECT_EQ does not stop the test, so a missing row goes on to at(0), which throws instead of
// reading past the end.
Message read_message(Pool& pool, std::int64_t id) {
  auto found = rows(pool, Statement(Sql("SELECT * FROM messages WHERE id = ?"), { id }));
  EXPECT_EQ(found.size(), 1u);
  return db::message::message_from_row(found.at(0));
}

TEST(UpdateMessage, ContentTokenCountAndProviderId) {
  MigratedDb db;
  const auto id = assistant_row(db.pool);
  auto ok = db.pool.run_blocking([&](Connection& c) -> xstd::Result<void> {
    // TRY returns early on an error, so the provider id is written after the content and token
    // count have gone in.
    TRY(db::message::update_message_content(c, id, ai::Content(xstd::SharedString("partial")), 12));
    return db::message::update_message_provider_message_id(c, id, xstd::SharedString("msg_1"));
  });
  ASSERT_TRUE(ok.ok()) << ok.error().display_chain();
  auto m = read_message(db.pool, id);
  EXPECT_EQ(m.content, ai::Content(xstd::SharedString("partial")));
  EXPECT_EQ(m.token_count, 12);
  EXPECT_EQ(m.provider_message_id->view(), "msg_1");

  // The row now holds real values, so this second round shows that nullopt writes NULL over them
  // and does not mean "leave as it is".
  ASSERT_TRUE(db.pool.run_blocking([&](Connection& c) -> xstd::Result<void> {
    TRY(db::message::update_message_content(c, id, std::nullopt, std::nullopt));
    return db::message::update_message_provider_message_id(c, id, std::nullopt);
  }).ok());
  // Asked in SQL and not through message_from_row, so an empty string or a zero stored in place of
  // NULL would fail the count.
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM messages WHERE id = ? AND content IS NULL AND token_count IS NULL "
                                         "AND provider_message_id IS NULL"), { id })), 1);
}

TEST(UpdateMessage, UnknownIdIsNoErrorAndAnInjectedTextStaysAValue) {
  MigratedDb db;
  const auto id = assistant_row(db.pool);
  const xstd::SharedString hostile("x\"; DROP TABLE messages; --");
  ASSERT_TRUE(db.pool.run_blocking([&](Connection& c) -> xstd::Result<void> {
    // The fresh database holds one message, so id + 100 matches no row. The update changes nothing
    // and must still succeed, or TRY would end the closure before the next write.
    TRY(db::message::update_message_content(c, id + 100, ai::Content(hostile), std::nullopt));
    return db::message::update_message_provider_message_id(c, id, hostile);
  }).ok());
  // Reading the row back proves two things at once: the messages table still exists, and the
  // quote, semicolons and dashes were stored unchanged as a bound value.
  EXPECT_EQ(read_message(db.pool, id).provider_message_id, hostile);
}

TEST(UpdateMessage, ARefusedWriteIsTheDriversError) {
  MigratedDb db;
  const auto id = assistant_row(db.pool);
  // The trigger fires for updates that name the content column, and RAISE(ABORT) undoes the
  // statement that set it off. Inserting the row is unaffected.
  exec(db.pool, Statement(Sql("CREATE TRIGGER refuse BEFORE UPDATE OF content ON messages "
                              "BEGIN SELECT RAISE(ABORT, 'disk refused'); END"), {}));
  auto r = db.pool.run_blocking([&](Connection& c) {
    return db::message::update_message_content(c, id, ai::Content(xstd::SharedString("x")), std::nullopt);
  });
  ASSERT_FALSE(r.ok());
  // A substring search over the whole error chain, so context wrapped round the driver's message
  // does not break the test.
  EXPECT_NE(r.error().display_chain().find("disk refused"), std::string::npos);
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM messages WHERE id = ? AND content IS NULL"), { id })), 1);
}

Response text_event(const char* text) { return Response::text(xstd::SharedString(std::string(text))); }

TEST(ApplyResponse, EventsGrowTheMessage) {
  // One GrowingText goes with one message through all its events, which is why the second message
  // below gets its own.
  xstd::GrowingText growth;
  Message m;
  m.role = MessageRole::Assistant;
  Response tokens;
  tokens.token_count = 7;
  models::message::apply_response(m, tokens, growth);
  // An event carrying just a token count must leave the content unset and not turn it into an
  // empty text.
  EXPECT_FALSE(m.content);
  EXPECT_EQ(m.token_count, 7);

  Response first = text_event("Hel");
  first.provider_message_id = xstd::SharedString("msg_9");
  models::message::apply_response(m, first, growth);
  // "Hel" and "lo" join into one text, "Hello". This event has no provider id, and the "msg_9" set
  // by the one before must survive it.
  models::message::apply_response(m, text_event("lo"), growth);
  EXPECT_EQ(m.content, ai::Content(xstd::SharedString("Hello")));
  EXPECT_EQ(m.provider_message_id->view(), "msg_9");

  Response image;
  const ai::Part png = ai::Base64FilePart { ai::Base64File { xstd::SharedString("iVBO") } };
  // The content changes from plain text to a list of parts. The leading "!" joins the text already
  // there, giving "Hello!", and the image follows as its own part. The later "after" comes behind
  // an image, so it has no text to join and starts a third part.
  image.content = ai::Content(std::vector<ai::Part> { ai::Part::text(xstd::SharedString("!")), png });
  models::message::apply_response(m, image, growth);
  models::message::apply_response(m, text_event("after"), growth);
  const std::vector<ai::Part> expected = { ai::Part::text(xstd::SharedString("Hello!")), png,
                                           ai::Part::text(xstd::SharedString("after")) };
  EXPECT_EQ(m.content, ai::Content(expected));
  EXPECT_EQ(m.provider_message_id->view(), "msg_9");
  // The 7 came with the very first event, and the four events since carried no count, so an absent
  // count must not reset it.
  EXPECT_EQ(m.token_count, 7);

  // An empty text is still content: the result is an empty string and not an unset one, unlike the
  // event above that had no text at all.
  Message empty;
  xstd::GrowingText other;
  models::message::apply_response(empty, text_event(""), other);
  EXPECT_EQ(empty.content, ai::Content(xstd::SharedString("")));
}

}  // namespace update_message_test
