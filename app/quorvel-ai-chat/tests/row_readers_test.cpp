/*
 * Checks how database rows turn into messages, threads, conversation previews and prompts, and
 * what the readers do with NULLs, wrong types and missing columns. Each test opens its own
 * migrated SQLite database, writes through the create functions or raw SQL, and reads the rows
 * back through its pool. Raw SQL covers what the create functions do not set or would not write. A
 * message needs a thread and a thread needs a conversation, so the helpers build them in that
 * order. The readers differ in strictness: a message tolerates a bad optional column, while a
 * thread with a bad column ends the process.
 */
#include <gtest/gtest.h>

#include "db/conversation/conversation_preview_from_row.h"
#include "db/conversation/create_conversation.h"
#include "db/conversation/update_conversation_name.h"
#include "db/message/create_message.h"
#include "db/message/message_from_row.h"
#include "db/message/read_messages.h"
#include "db/prompt/read_prompts.h"
#include "db/thread/create_thread.h"
#include "db/thread/thread_row.h"
#include "db_fixture.h"
#include "xdirs/xdirs.h"
#include "xlog/xlog.h"

namespace row_readers_test {

using namespace test_fixtures;
using namespace quorvel_ai_chat;
using models::message::AsyncStatus;
using models::message::Message;
using models::message::MessageRole;

// Keys of one conversation and its thread. Zero only stands until the inserts have filled them in.
struct Ids {
  std::int64_t conversation { 0 };
  std::int64_t thread { 0 };
};

// The conversation comes first because the thread stores its id. A failed insert leaves the lambda
// through TRY, so no thread is attempted without its conversation.
Ids make_thread(Pool& pool) {
  return pool
      .run_blocking([](Connection& c) -> xstd::Result<Ids> {
        Ids ids;
        ids.conversation = TRY(db::conversation::create_conversation(c, std::nullopt, false, false));
        ids.thread = TRY(db::thread::create_thread(c, ids.conversation, {}));
        return ids;
      })
      .value();
}

Message read_message(Pool& pool, std::int64_t id) {
  auto found = rows(pool, Statement(Sql("SELECT * FROM messages WHERE id = ?"), { id }));
  // A function that returns a value cannot use the ASSERT macros, so a wrong row count is recorded
  // as a failure and the function goes on.
  EXPECT_EQ(found.size(), 1u);
  return db::message::message_from_row(found.at(0));
}

// Writes a message row with raw column values and reads it back.
Message roundtrip(Pool& pool, std::int64_t thread_id, Value role, Value content, Value is_pinned, Value provider_id,
                  Value token_count) {
  // Goes round create_message, whose typed parameters would not let a wrong role, a blob or a
  // malformed count reach the table. The values are bound by position, so their order has to
  // follow the column list.
  auto id = pool.run_blocking([&](Connection& c) -> xstd::Result<std::int64_t> {
    auto r = TRY(c.execute(Statement(Sql("INSERT INTO messages (thread_id, role, content, is_pinned, provider_message_id, "
                                         "token_count) VALUES (?, ?, ?, ?, ?, ?)"),
                                     { thread_id, role, content, is_pinned, provider_id, token_count })));
    return r.last_insert_rowid;
  });
  return read_message(pool, id.value());
}

// One part of each kind that the tests store and read back: text, file and link. The quotes in the
// text make the JSON escaping matter, and the missing file name checks that an absent value
// survives. The test calls this once to write and once to compare, so it must give equal content
// each time.
ai::Content sample_parts() {
  return std::vector<ai::Part> {
    ai::Part::text("see \"this\""),
    ai::FilePart { ai::File { "/tmp/a.pdf", std::nullopt, ai::FileType::Pdf } },
    ai::LinkPart { ai::Link { "https://example.com/x", "# Page" } },
  };
}

TEST(MessageFromRow, ReadsBackEveryColumnThatWasWritten) {
  MigratedDb db;
  auto ids = make_thread(db.pool);
  auto id = db.pool.run_blocking([&](Connection& c) {
    return db::message::create_message(c, ids.thread, sample_parts(), MessageRole::Assistant, 42);
  });
  ASSERT_TRUE(id.ok());
  // create_message takes neither of these columns, so they are set afterwards; otherwise the
  // checks below would only see NULLs. The id holds letters, so the column's numeric affinity
  // leaves it as text.
  exec(db.pool, Statement(Sql("UPDATE messages SET is_pinned = TRUE, provider_message_id = 'resp_1a' WHERE id = ?"), { *id }));
  auto message = read_message(db.pool, *id);
  EXPECT_EQ(message.id, *id);
  EXPECT_EQ(message.thread_id, ids.thread);
  EXPECT_EQ(message.role, MessageRole::Assistant);
  EXPECT_EQ(message.content, sample_parts());
  EXPECT_EQ(message.token_count, 42);
  EXPECT_EQ(message.is_pinned, true);
  EXPECT_EQ(message.provider_message_id, xstd::SharedString("resp_1a"));
  // Nothing here stores a status: a message that has just been read starts out in the initial one.
  EXPECT_EQ(message.async_status, AsyncStatus::initial());
}

TEST(MessageFromRow, ToleratesMalformedOptionalColumns) {
  MigratedDb db;
  // All cases share one thread, so that the second half of the test can fetch them with a single
  // query.
  auto t = make_thread(db.pool).thread;
  // The Value fields go into the row as they are, the expected ones are what the reader must make
  // of them. The optionals keep two results apart: a NULL token count reads as 0, while the text
  // "many" reads as no value at all.
  struct Case {
    const char* what;
    Value role, content, is_pinned, provider_id, token_count;
    MessageRole expected_role;
    std::optional<ai::Content> expected_content;
    std::optional<bool> expected_pinned;
    std::optional<xstd::SharedString> expected_provider_id;
    std::optional<std::int64_t> expected_tokens;
  };
  // Only "Assistant" gives the assistant role here; "user" and "System" both read as User. Content
  // that is not JSON, or JSON with an unknown part kind, is kept whole as plain text, so the words
  // stay readable. For the pinned flag, 2 is true, 0 and NULL are false, and 0.5 is no value. A
  // NULL provider id becomes an empty string, but one that SQLite turned into an integer becomes
  // no value. A blob gives no content.
  const Case cases[] = {
    // A NULL content is no content: an empty text would be sent as a turn.
    { "nulls", "User", nullptr, nullptr, nullptr, nullptr, MessageRole::User, std::nullopt, false,
      xstd::SharedString(""), 0 },
    { "empty JSON text", "User", "\"\"", nullptr, nullptr, nullptr, MessageRole::User,
      ai::Content(xstd::SharedString("")), false, xstd::SharedString(""), 0 },
    { "lower-case role, JSON text", "user", "\"Hello\"", 2, "abc", 5, MessageRole::User,
      ai::Content(xstd::SharedString("Hello")), true, xstd::SharedString("abc"), 5 },
    { "other role, words that are not JSON", "System", "Hello", 0, "abc", 5, MessageRole::User,
      ai::Content(xstd::SharedString("Hello")), false, xstd::SharedString("abc"), 5 },
    { "unknown part kind", "User", R"([{"type":"image"}])", 0, "abc", 5, MessageRole::User,
      ai::Content(xstd::SharedString(R"([{"type":"image"}])")), false, xstd::SharedString("abc"), 5 },
    { "empty part list", "User", "[]", 0, "abc", 5, MessageRole::User, ai::Content(std::vector<ai::Part> {}), false,
      xstd::SharedString("abc"), 5 },
    // Digits are stored as an integer by the column's numeric affinity.
    { "numeric provider id", "Assistant", "\"x\"", 1, "12345", 5, MessageRole::Assistant,
      ai::Content(xstd::SharedString("x")), true, std::nullopt, 5 },
    { "blob content, real flag, text count", "Assistant", xdb::sqlite::Blob { { 1, 2 } }, 0.5, "id", "many",
      MessageRole::Assistant, std::nullopt, std::nullopt, xstd::SharedString("id"), std::nullopt },
  };
  // First pass: each row is written and read back alone by its id. The inserts also leave behind
  // the rows that the second pass reads together.
  for (const auto& c : cases) {
    auto m = roundtrip(db.pool, t, c.role, c.content, c.is_pinned, c.provider_id, c.token_count);
    EXPECT_EQ(m.role, c.expected_role) << c.what;
    EXPECT_EQ(m.content, c.expected_content) << c.what;
    EXPECT_EQ(m.is_pinned, c.expected_pinned) << c.what;
    EXPECT_EQ(m.provider_message_id, c.expected_provider_id) << c.what;
    EXPECT_EQ(m.token_count, c.expected_tokens) << c.what;
  }
  // The same rows in one read, each filled into the one reused row: every
  // message reads as it did alone, whatever the row before it held.
  std::int64_t threads[] = { t };
  auto all = db.pool.run_blocking([&](Connection& conn) { return db::message::read_messages_by_thread_ids(conn, threads); });
  ASSERT_TRUE(all.ok());
  // The size has to match before the index is used on both lists. Within one thread the rows come
  // in id order, which is the order of insertion, so message i belongs to case i.
  ASSERT_EQ(all->size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const auto& m = (*all)[i];
    EXPECT_EQ(m.role, c.expected_role) << c.what;
    EXPECT_EQ(m.content, c.expected_content) << c.what;
    EXPECT_EQ(m.is_pinned, c.expected_pinned) << c.what;
    EXPECT_EQ(m.provider_message_id, c.expected_provider_id) << c.what;
    EXPECT_EQ(m.token_count, c.expected_tokens) << c.what;
  }
  // No rows give an empty list; there is no first row for the collector to rely on.
  EXPECT_TRUE(db::message::collect_messages_from_rows({}).empty());
}

// Both data folders of earlier versions moved to the current one at start-up.
TEST(MessageFromRow, FilesOfTheOldDataFoldersMoveToTheCurrentOne) {
  MigratedDb db;
  auto t = make_thread(db.pool).thread;
  // Built with the same folder lookup as the old paths, so the expectation does not depend on
  // where the data folder lies on the machine.
  auto new_file = (xdirs::data_dir("quorvel-ai-chat") / "files" / "a.png").string();
  // Both passes write to the same thread, but each message is read back by its own id, so the
  // passes do not mix.
  for (const char* old_name : { "Quorvel-AI-Chat", "Quorvel AI Chat" }) {
    SCOPED_TRACE(old_name);
    // Only a path string: the test creates no such file, so the new path must come from the text
    // of the old one and not from what is on disk.
    auto old_file = (xdirs::data_dir(old_name) / "files" / "a.png").string();
    // Holds the old folder's name and a "files" folder, but lies under another root. A plain
    // search for the folder name would wrongly change this path.
    auto elsewhere = std::string("/elsewhere/") + old_name + "/files/b.png";
    // The four parts are a file inside the old folder, a text that merely mentions the same path,
    // a file elsewhere, and a file whose name begins with the first one's name. Only the first and
    // the last may change.
    ai::Content parts = std::vector<ai::Part> {
      ai::FilePart { ai::File { xstd::SharedString(old_file), xstd::SharedString("a.png"), ai::FileType::Png } },
      ai::Part::text(xstd::SharedString(old_file)),
      ai::FilePart { ai::File { xstd::SharedString(elsewhere), std::nullopt, ai::FileType::Png } },
      ai::FilePart { ai::File { xstd::SharedString(old_file + "x"), std::nullopt, ai::FileType::Png } },
    };
    auto stored =
        db.pool.run_blocking([&](Connection& c) { return db::message::create_message(c, t, parts, MessageRole::User, {}); });
    auto message = read_message(db.pool, stored.value());
    // The next line dereferences the part list, which plain text content does not have, so the
    // test has to stop here if the content came back as text or not at all.
    ASSERT_TRUE(message.content && !message.content->is_text());
    // Refers into the message, which therefore has to stay alive until the checks are done.
    const auto& read = *message.content->parts();
    EXPECT_EQ(std::get<ai::FilePart>(read[0]).file.path.view(), new_file);
    EXPECT_EQ(std::get<ai::FilePart>(read[0]).file.name, xstd::SharedString("a.png"));
    // Words in a text part are the message itself and stay as written, even when they spell a path
    // in the old folder.
    EXPECT_EQ(std::get<ai::TextPart>(read[1]).text.view(), old_file);
    EXPECT_EQ(std::get<ai::FilePart>(read[2]).file.path.view(), elsewhere);
    // "a.pngx" is another file, but inside the old folder too.
    EXPECT_EQ(std::get<ai::FilePart>(read[3]).file.path.view(), new_file + "x");
    // The row itself is not rewritten.
    EXPECT_NE(rows(db.pool, Statement(Sql("SELECT content FROM messages WHERE id = ?"), { *stored }))
                  .at(0).try_get_string("content").value()->find(std::string(old_name) + "/files/a.png"),
              std::string::npos);
  }
}

// A remote file part cannot be stored, and one such part is enough to make the whole content NULL:
// the text "a" beside it is not kept either. The insert still succeeds, so the message has a row
// and an id.
TEST(CreateMessage, ContentThatCannotBeStoredBecomesNull) {
  MigratedDb db;
  auto t = make_thread(db.pool).thread;
  ai::Content remote = std::vector<ai::Part> { ai::Part::text("a"), ai::RemoteFilePart { ai::RemoteFile { "https://x/y.png" } } };
  auto id = db.pool.run_blocking([&](Connection& c) { return db::message::create_message(c, t, remote, MessageRole::Assistant, {}); });
  ASSERT_TRUE(id.ok());
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM messages WHERE id = ? AND content IS NULL"), { *id })), 1);
  // Plain text goes into the column as a JSON string, not as bare words. The text say "hi" is
  // therefore stored with quotes around it and a backslash before each inner quote, as the query
  // below compares.
  auto text = db.pool.run_blocking([&](Connection& c) {
    return db::message::create_message(c, t, ai::Content(xstd::SharedString("say \"hi\"")), MessageRole::User, {});
  });
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM messages WHERE id = ? AND content = ?"),
                                     { *text, "\"say \\\"hi\\\"\"" })),
            1);
}

TEST(MessageFromRowDeathTest, MissingRequiredColumnStops) {
  // In this style GoogleTest starts the test program again for the child process instead of only
  // forking, which matters when other threads may be running at the fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs only in the child, so the database it needs is opened inside it. The query
  // supplies a thread id and a role but no id column; the expected text shows that the reader
  // stops on the missing id instead of making one up.
  EXPECT_DEATH(
      {
        MigratedDb db;
        auto found = rows(db.pool, Statement(Sql("SELECT 1 AS thread_id, 'User' AS role")));
        (void)db::message::message_from_row(found.at(0));
      },
      "row read failed: no column found for name: id");
}

TEST(ReadMessages, ByThreadIdsInRowOrder) {
  MigratedDb db;
  auto a = make_thread(db.pool);
  // This thread is not asked for later. Its message lies between the others, so a query without
  // the right filter would return four messages.
  auto b = make_thread(db.pool);
  auto c = make_thread(db.pool);
  auto inserted = db.pool.run_blocking([&](Connection& conn) -> xstd::Result<void> {
    // The second message of the first thread is inserted last. Ordered by id alone, the wanted
    // rows would come as a, c, a; the checks below expect a, a, c, which shows that the thread
    // comes first in the order.
    for (auto thread : { a.thread, b.thread, c.thread, a.thread }) {
      TRY(db::message::create_message(conn, thread, std::nullopt, MessageRole::User, std::nullopt));
    }
    return xstd::ok();
  });
  ASSERT_TRUE(inserted.ok());
  // Opened after the inserts, so the captured lines start with the read.
  xlog::ScopedCapture capture;
  std::vector<std::int64_t> wanted { a.thread, c.thread };
  auto messages = db.pool.run_blocking([&](Connection& conn) { return db::message::read_messages_by_thread_ids(conn, wanted); });
  ASSERT_TRUE(messages.ok());
  ASSERT_EQ(messages->size(), 3u);
  // The thread index orders them: by thread, then by id.
  EXPECT_EQ((*messages)[0].thread_id, a.thread);
  EXPECT_EQ((*messages)[1].thread_id, a.thread);
  EXPECT_LT((*messages)[0].id, (*messages)[1].id);
  EXPECT_EQ((*messages)[2].thread_id, c.thread);
  EXPECT_TRUE(capture.contains("quorvel_ai_chat::db::message::read_messages",
                               fmt::format("read_messages_by_thread_ids, thread_ids=[{}, {}]", a.thread, c.thread)));
  // Three of the four inserted rows: the count is taken after the filter on the thread ids.
  EXPECT_TRUE(capture.contains("quorvel_ai_chat::db::message::read_messages", "rows.len=3"));
}

TEST(ReadMessages, EveryMessageOfALongThreadInIdOrder) {
  MigratedDb db;
  auto thread = make_thread(db.pool);
  auto other = make_thread(db.pool);
  // Large enough to show a limit or a lost block of rows that a handful of messages would not.
  constexpr int kMessages = 2500;
  auto written = db.pool.run_blocking([&](Connection& conn) -> xstd::Result<std::vector<std::int64_t>> {
    // Outside a transaction SQLite commits each statement by itself. One transaction spares the
    // test 2525 separate commits: 2500 messages here and 25 in the other thread.
    auto tx = TRY(conn.begin());
    std::vector<std::int64_t> ids;
    for (int i = 0; i < kMessages; ++i) {
      ids.push_back(TRY(db::message::create_message(conn, thread.thread, ai::Content(xstd::SharedString(std::to_string(i))),
                                                    MessageRole::User, std::nullopt)));
      // A row for the other thread goes in at i = 0, 100, 200 and so on up to 2400. The ids of the
      // long thread therefore have gaps, and a reader that counted on consecutive ids would fail.
      if (i % 100 == 0)
        TRY(db::message::create_message(conn, other.thread, std::nullopt, MessageRole::User, std::nullopt));
    }
    TRY(tx.commit());
    return ids;
  });
  ASSERT_TRUE(written.ok()) << written.error().display_chain();
  std::vector<std::int64_t> wanted { thread.thread };
  auto messages = db.pool.run_blocking([&](Connection& conn) { return db::message::read_messages_by_thread_ids(conn, wanted); });
  ASSERT_TRUE(messages.ok());
  // With both lists at 2500 entries, the loop below cannot run past either. It asserts instead of
  // expecting, so a shifted order stops at the first wrong position and does not print thousands
  // of failures.
  ASSERT_EQ(messages->size(), static_cast<std::size_t>(kMessages));
  for (std::size_t i = 0; i < messages->size(); ++i) ASSERT_EQ((*messages)[i].id, (*written)[i]) << i;
}

TEST(ThreadRowFromRow, ReadsBackEveryColumnThatWasWritten) {
  MigratedDb db;
  // The numbers all differ, so two columns swapped between the writer and the reader would show up
  // in the checks.
  db::thread::ThreadSettings settings;
  settings.provider_id = xstd::SharedString("open-ai");
  settings.model_id = xstd::SharedString("gpt-5");
  settings.reasoning_effort = xstd::SharedString("TWO");
  // The line break has to survive here, unlike in a conversation name, where it is dropped.
  settings.system_prompt = xstd::SharedString("Be brief.\nAlways.");
  settings.message_context_limit = 8;
  settings.output_token_limit = 4096;
  settings.temperature = 0.7;
  settings.presence_penalty = -0.5;
  settings.frequency_penalty = 0.25;
  settings.top_p = 0.9;
  settings.top_k = 40;
  auto ids = db.pool.run_blocking([&](Connection& c) -> xstd::Result<Ids> {
    Ids out;
    out.conversation = TRY(db::conversation::create_conversation(c, xstd::SharedString("open-ai"), false, false));
    out.thread = TRY(db::thread::create_thread(c, out.conversation, settings));
    return out;
  });
  ASSERT_TRUE(ids.ok());
  // The thread's own row is selected with all columns, since the reader looks for each of them by
  // name.
  auto found = rows(db.pool, Statement(Sql("SELECT * FROM threads WHERE id = ?"), { ids->thread }));
  auto t = db::thread::thread_row_from_row(found.at(0));
  EXPECT_EQ(t.id, ids->thread);
  EXPECT_EQ(t.conversation_id, ids->conversation);
  EXPECT_EQ(t.provider_id, settings.provider_id);
  EXPECT_EQ(t.model_id, settings.model_id);
  EXPECT_EQ(t.reasoning_effort, settings.reasoning_effort);
  EXPECT_EQ(t.system_prompt, settings.system_prompt);
  EXPECT_EQ(t.message_context_limit, 8);
  EXPECT_EQ(t.output_token_limit, 4096);
  // An exact comparison is fine for these fractions: SQLite stores a REAL as an eight-byte double,
  // so the value comes back bit for bit.
  EXPECT_EQ(t.temperature, 0.7);
  EXPECT_EQ(t.presence_penalty, -0.5);
  EXPECT_EQ(t.frequency_penalty, 0.25);
  EXPECT_EQ(t.top_p, 0.9);
  EXPECT_EQ(t.top_k, 40);

  // Settings left out must come back as absent, not as zero or empty text. The check below tests
  // presence, so even a stored 0 for the temperature would count as a value and fail it.
  auto empty_id = db.pool.run_blocking([&](Connection& c) { return db::thread::create_thread(c, ids->conversation, {}); });
  auto empty = db::thread::thread_row_from_row(rows(db.pool, Statement(Sql("SELECT * FROM threads WHERE id = ?"), { *empty_id })).at(0));
  EXPECT_FALSE(empty.provider_id || empty.model_id || empty.reasoning_effort || empty.system_prompt ||
               empty.message_context_limit || empty.output_token_limit || empty.temperature || empty.presence_penalty ||
               empty.frequency_penalty || empty.top_p || empty.top_k);
}

TEST(ThreadRowFromRowDeathTest, TextInARealColumnStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The column cannot turn "warm" into a number, so SQLite keeps it as text and the update
  // succeeds. The error only appears on reading, where the thread reader ends the process and
  // names the column, while the message reader would turn a bad token count into no value.
  EXPECT_DEATH(
      {
        MigratedDb db;
        auto ids = make_thread(db.pool);
        exec(db.pool, Statement(Sql("UPDATE threads SET temperature = 'warm' WHERE id = ?"), { ids.thread }));
        (void)db::thread::thread_row_from_row(rows(db.pool, Statement(Sql("SELECT * FROM threads"))).at(0));
      },
      "row read failed: error occurred while decoding column \"temperature\": mismatched types; expected REAL, found TEXT");
}

TEST(ConversationPreviewFromRow, ReadsBackEveryColumnThatWasWritten) {
  MigratedDb db;
  // Opened before the conversations are made, because the log lines checked below are written
  // while they are created.
  xlog::ScopedCapture capture;
  auto ids = db.pool.run_blocking([](Connection& c) -> xstd::Result<std::pair<std::int64_t, std::int64_t>> {
    // The first conversation has a provider, a name and both flags on; the second leaves out the
    // provider and the name and has both flags off. Together they cover each column with and
    // without a value.
    auto a = TRY(db::conversation::create_conversation(c, xstd::SharedString("anthropic"), true, true));
    TRY(db::conversation::update_conversation_name(c, a, "Trip\nto Kyoto\n"));
    auto b = TRY(db::conversation::create_conversation(c, std::nullopt, false, false));
    return std::pair { a, b };
  });
  ASSERT_TRUE(ids.ok());
  // A provider id is logged as Some with the quoted text, a missing one as None.
  EXPECT_TRUE(capture.contains("quorvel_ai_chat::db::conversation::create_conversation",
                               "create_conversation, provider_id=Some(\"anthropic\")"));
  EXPECT_TRUE(capture.contains("quorvel_ai_chat::db::conversation::create_conversation", "create_conversation, provider_id=None"));
  // create_conversation does not take the pinned flag, so it is set here for the first
  // conversation and stays NULL for the second.
  exec(db.pool, Statement(Sql("UPDATE conversations SET is_pinned = TRUE WHERE id = ?"), { ids->first }));
  // The order by id puts the conversation made first at index 0, which the checks below rely on.
  auto found = rows(db.pool, Statement(Sql("SELECT * FROM conversations ORDER BY id")));
  ASSERT_EQ(found.size(), 2u);
  auto a = db::conversation::conversation_preview_from_row(found[0]);
  EXPECT_EQ(a.id, ids->first);
  // The line breaks are removed without a space in their place, so "Trip" and "to" run together.
  EXPECT_EQ(a.name, xstd::SharedString("Tripto Kyoto"));
  EXPECT_EQ(a.provider_id, xstd::SharedString("anthropic"));
  EXPECT_EQ(a.is_pinned, true);
  EXPECT_EQ(a.is_temporary, true);
  EXPECT_EQ(a.is_web_search_enabled, true);
  EXPECT_EQ(a.score, 0);
  auto b = db::conversation::conversation_preview_from_row(found[1]);
  EXPECT_EQ(b.name, std::nullopt);
  EXPECT_EQ(b.provider_id, std::nullopt);
  // A NULL flag stays absent in a preview, whereas the message reader turns it into false.
  EXPECT_EQ(b.is_pinned, std::nullopt);
  EXPECT_EQ(b.is_temporary, false);
  EXPECT_EQ(b.is_web_search_enabled, false);
}

TEST(ReadPrompts, ReadsTheLibraryAndToleratesNulls) {
  MigratedDb db;
  // The worst row the reader should accept: no name at all, and a blob where text is expected,
  // which SQLite stores unchanged whatever the column's type.
  exec(db.pool, Statement(Sql("INSERT INTO prompts (name, content) VALUES (NULL, ?)"), { xdb::sqlite::Blob { { 7 } } }));
  xlog::ScopedCapture capture;
  auto prompts = db.pool.run_blocking([](Connection& c) { return db::prompt::read_prompts(c); });
  ASSERT_TRUE(prompts.ok());
  // The migrations fill the table with 218 prompts, and the row inserted above makes 219. Adding
  // or removing a built-in prompt changes this count, the last index below and the number in the
  // log line.
  ASSERT_EQ(prompts->size(), 219u);
  // Index 189 holding id 190 shows that the prompts come in id order with no gap up to this point.
  EXPECT_EQ((*prompts)[189].id, 190);
  EXPECT_EQ((*prompts)[189].name, "Pirate");
  // The inserted row comes last. Its NULL name and its blob both read as empty strings, so one bad
  // row does not fail the whole list.
  EXPECT_EQ((*prompts)[218].name, "");
  EXPECT_EQ((*prompts)[218].content, "");
  EXPECT_TRUE(capture.contains("quorvel_ai_chat::db::prompt::read_prompts", "prompt_rows.len=219"));
}

}  // namespace row_readers_test
