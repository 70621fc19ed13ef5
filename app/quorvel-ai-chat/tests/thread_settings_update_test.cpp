// The writes of a thread's settings and of a conversation's provider on a
// real database file: the eleven columns of one UPDATE (absent values as
// NULL, a slider's single-precision value widened, quotes and line breaks
// kept), the partial writes that touch nothing else, "updated_at" kept;
// and the chat window's per-row queue over a database slowed by a trigger:
// fifty quick changes store the last one in fewer statements, a later
// write of other columns keeps its place after a whole-row write, and a
// refused write reaches its caller while the next one still runs.

#include <gtest/gtest.h>

#include <cmath>

#include "db/conversation/update_conversation_provider_id.h"
#include "db/thread/thread_row.h"
#include "db/thread/update_thread.h"
#include "db/thread/update_thread_provider_id_model_id.h"
#include "db/thread/update_thread_reasoning_effort.h"
#include "engine_fixture.h"
#include "windows/ai_chat_window/xhelper/conversation/update_conversation_provider_id.h"
#include "windows/ai_chat_window/xhelper/row_write_queue.h"
#include "windows/ai_chat_window/xhelper/thread/update_thread.h"

namespace thread_settings_update_test {

using namespace test_fixtures;
using namespace quorvel_ai_chat;
using db::thread::ThreadRow;
namespace xt = windows::ai_chat_window::xhelper::thread;
namespace rq = windows::ai_chat_window::xhelper::row_write_queue;

// Both dates stay text, to be compared directly with the literals the fixture inserts.
struct StoredDates {
  std::string updated_at;
  std::string created_at;
};

// A conversation and a thread row, dated long ago, so a write that touched
// the dates would show.
struct ThreadRowFixture {
  MigratedDb db;
  std::int64_t conversation_id { 0 };
  std::int64_t thread_id { 0 };
  ThreadRowFixture() {
    // RETURNING makes the insert yield one integer, so the helper that reads a count also serves
    // to fetch the new id.
    conversation_id = count(db.pool, Statement(Sql("INSERT INTO conversations (name, provider_id, updated_at, created_at) "
                                                   "VALUES ('c', 'open-ai', '2001-01-01 00:00:00', '2000-01-01 00:00:00') "
                                                   "RETURNING id")));
    // The temperature of 0.5 and the top_k of 40 are there on purpose: a write of absent values
    // has something to clear, and a partial write has something it must leave alone.
    thread_id = count(db.pool, Statement(Sql("INSERT INTO threads (conversation_id, provider_id, model_id, temperature, top_k, "
                                             "updated_at, created_at) VALUES (?, 'open-ai', 'gpt-4o', 0.5, 40, "
                                             "'2001-01-01 00:00:00', '2000-01-01 00:00:00') RETURNING id"),
                                         {conversation_id}));
  }
  ThreadRow stored() {
    auto found = rows(db.pool, Statement(Sql("SELECT * FROM threads WHERE id = ?"), {thread_id}));
    EXPECT_EQ(found.size(), 1u);
    return db::thread::thread_row_from_row(found.at(0));
  }
  // A bound parameter cannot stand for a table name, so the name is joined into the statement
  // text; callers pass literals. The id stays a bound value.
  StoredDates dates(const char* table, std::int64_t id) {
    auto found = rows(db.pool, Statement(Sql::program_text(std::string("SELECT updated_at, created_at FROM ") + table + " WHERE id = ?"), {id}));
    EXPECT_EQ(found.size(), 1u);
    return {found.at(0).try_get_string("updated_at").value().value(), found.at(0).try_get_string("created_at").value().value()};
  }
  // The assertion returns from this helper only. After a failed write the test body goes on, and
  // its later comparisons fail as well.
  void run(const std::function<xstd::Result<void>(Connection&)>& f) {
    auto done = db.pool.run_blocking(f);
    ASSERT_TRUE(done.ok()) << done.error().display_chain();
  }
};

// Both cases write to the same row in turn. The first must turn the fixture's set columns into
// NULL, and the second must fill all of them again, so a column missing from the UPDATE shows in
// one case or the other.
TEST(ThreadSettingsUpdate, OneUpdateWritesTheElevenColumnsAsGivenAndLeavesTheDates) {
  ThreadRowFixture f;
  ThreadRow all_absent;
  ThreadRow all_set;
  all_set.provider_id = xstd::SharedString("anthropic");
  all_set.model_id = xstd::SharedString("claude-sonnet-4-5");
  all_set.reasoning_effort = xstd::SharedString("TWO");
  // Zero must come back as 0 and not as NULL, because the two mean different things to the context
  // limit.
  all_set.message_context_limit = 0;
  // Both kinds of quotes, a semicolon, a comment mark and two kinds of line break would change a
  // statement they were pasted into. Equality with the stored row shows that they arrive as a
  // bound value, outer spaces included.
  all_set.system_prompt = xstd::SharedString("  It's \"quoted\"';\n-- DROP TABLE threads;\r\nsecond line  ");
  all_set.output_token_limit = 2147483647;
  // Widening keeps the single-precision value, about 0.699999988, and not the double nearest to
  // 0.7. The printf query further down checks those digits in the column itself.
  all_set.temperature = static_cast<double>(0.7f);
  all_set.presence_penalty = static_cast<double>(-1.0f);
  all_set.frequency_penalty = static_cast<double>(0.3f);
  all_set.top_p = 1.0;
  all_set.top_k = 7;
  struct Case {
    const char* name;
    ThreadRow row;
  } cases[] = {{"every setting absent: NULL in all eleven", all_absent}, {"every setting set", all_set}};
  for (auto& c : cases) {
    // The id selects the row to update, and both ids take part in the comparison with the stored
    // row, so they are filled in here once the fixture has made them.
    c.row.id = f.thread_id;
    c.row.conversation_id = f.conversation_id;
    f.run([&](Connection& conn) { return db::thread::update_thread(conn, c.row); });
    EXPECT_TRUE(f.stored() == c.row) << c.name << ": " << xt::thread_debug(f.stored());
    EXPECT_EQ(f.dates("threads", f.thread_id).updated_at, "2001-01-01 00:00:00") << c.name;
    EXPECT_EQ(f.dates("threads", f.thread_id).created_at, "2000-01-01 00:00:00") << c.name;
  }
  // The slider's 0.7 as the column holds it.
  EXPECT_EQ(count(f.db.pool, Statement(Sql("SELECT count(*) FROM threads WHERE printf('%.15g', temperature) = '0.699999988079071'"))), 1);
  EXPECT_EQ(count(f.db.pool, Statement(Sql("SELECT count(*) FROM threads"))), 1) << "the text stayed a value";
}

// The expected row starts as a copy of the stored one and changes only in the fields each write
// names. Comparing whole rows after each step then reveals any other column that was touched, such
// as the temperature or top_k.
TEST(ThreadSettingsUpdate, ThePartialWritesSetTheirColumnsOnly) {
  ThreadRowFixture f;
  ThreadRow before = f.stored();
  f.run([&](Connection& c) {
    return db::thread::update_thread_provider_id_model_id(c, f.thread_id, "google-ai", "gemini-2.5-pro");
  });
  ThreadRow expected = before;
  expected.provider_id = xstd::SharedString("google-ai");
  expected.model_id = xstd::SharedString("gemini-2.5-pro");
  EXPECT_TRUE(f.stored() == expected) << xt::thread_debug(f.stored());

  // Two different values in a row show that the second write replaces an effort already set, not
  // just a NULL.
  for (const char* effort : {"ONE", "THREE"}) {
    f.run([&](Connection& c) { return db::thread::update_thread_reasoning_effort(c, f.thread_id, xstd::SharedString(std::string(effort))); });
    expected.reasoning_effort = xstd::SharedString(std::string(effort));
    EXPECT_TRUE(f.stored() == expected) << effort;
  }
  f.run([&](Connection& c) { return db::thread::update_thread_reasoning_effort(c, f.thread_id, std::nullopt); });
  expected.reasoning_effort.reset();
  EXPECT_TRUE(f.stored() == expected) << "unset is NULL";
  EXPECT_EQ(f.dates("threads", f.thread_id).updated_at, "2001-01-01 00:00:00");

  // The name is part of the condition, so the count is 1 only if the provider changed and the name
  // stayed.
  f.run([&](Connection& c) { return db::conversation::update_conversation_provider_id(c, f.conversation_id, "google-ai"); });
  EXPECT_EQ(count(f.db.pool, Statement(Sql("SELECT count(*) FROM conversations WHERE provider_id = 'google-ai' AND name = 'c'"))), 1);
  EXPECT_EQ(f.dates("conversations", f.conversation_id).updated_at, "2001-01-01 00:00:00");

  // Ids that name no row change nothing and are no error.
  ThreadRow nobody;
  // The fixture makes a single thread, so an id 100 higher names no row.
  nobody.id = f.thread_id + 100;
  // The helper asserts success, so an UPDATE that matches no row has to report success too.
  f.run([&](Connection& c) { return db::thread::update_thread(c, nobody); });
  f.run([&](Connection& c) { return db::thread::update_thread_reasoning_effort(c, nobody.id, std::nullopt); });
  f.run([&](Connection& c) { return db::conversation::update_conversation_provider_id(c, f.conversation_id + 100, "x-ai"); });
  EXPECT_TRUE(f.stored() == expected);
}

// ---- The queue, through the chat window's writers

struct QueueFixture : EngineHarness {
  std::int64_t id { 0 };
  QueueFixture() {
    db::thread::ThreadSettings settings;
    settings.model_id = xstd::SharedString("deepseek-chat");
    id = thread_id(add_thread(ProviderKind::DeepSeek, settings));
  }
  // Reads the database and not the application's state, so it shows what the queue has really
  // written so far.
  ThreadRow stored() {
    auto found = test_fixtures::rows(db.pool, Statement(Sql("SELECT * FROM threads WHERE id = ?"), {id}));
    EXPECT_EQ(found.size(), 1u);
    return db::thread::thread_row_from_row(found.at(0));
  }
  // The other columns come from the row as stored at this moment. Writes still waiting in the
  // queue are not in it, which matters when a test builds a whole row while others are pending.
  ThreadRow row_with(double temperature) {
    ThreadRow r = stored();
    r.temperature = temperature;
    return r;
  }
  // The executed number is a running total, so a test takes it beforehand and subtracts; pending
  // falls to 0 when no write is left.
  rq::RowWriteCounts counts() { return cx().update([&](App& app) { return rq::row_write_counts(app); }); }
  bool idle() { return counts().pending == 0; }
  // Each update takes a moment: every statement on the table waits for a
  // join of 200 × 1,000 rows.
  void slow_down() {
    exec(db.pool, Statement(Sql("CREATE TABLE slow_rows (n INTEGER)")));
    exec(db.pool, Statement(Sql("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 1000) "
                                "INSERT INTO slow_rows SELECT n FROM k")));
    // The trigger runs inside each update of a thread row and counts 200,000 pairs before the
    // update goes on. That holds a write open long enough for later changes to pile up behind it.
    exec(db.pool, Statement(Sql("CREATE TRIGGER slow_thread_writes BEFORE UPDATE ON threads BEGIN "
                                "SELECT count(*) FROM slow_rows a, slow_rows b WHERE a.n <= 200; END")));
  }
};

// Every caller's outcome, once its task ends.
struct Outcomes {
  // An entry is empty while its task runs, then true for success or false for failure. The list is
  // shared because the detached coroutines hold it on their own.
  std::shared_ptr<std::vector<std::optional<bool>>> done = std::make_shared<std::vector<std::optional<bool>>>();
  void watch(App& app, scheduler::Task<xstd::Result<void>> task) {
    // The slot is remembered by index, not by reference, since a later push_back may move the
    // elements.
    const std::size_t i = done->size();
    done->push_back(std::nullopt);
    // The lambda captures nothing and takes everything as parameters. Parameters live in the
    // coroutine's frame, while the lambda object itself is gone at the end of this statement, so a
    // capture would dangle after the first suspension.
    app.foreground_executor()
        .spawn([](scheduler::Task<xstd::Result<void>> t, std::shared_ptr<std::vector<std::optional<bool>>> d,
                  std::size_t i) -> scheduler::Task<void> {
          auto r = co_await std::move(t);
          (*d)[i] = r.ok();
        }(std::move(task), done, i))
        .detach();
  }
  // An empty list counts as ended, so a test must register its tasks before it waits on this.
  bool all_ended() const {
    for (const auto& d : *done) {
      if (!d) return false;
    }
    return true;
  }
};

TEST(ThreadSettingsUpdateQueue, FiftyQuickChangesOverASlowDatabaseStoreTheLastInFewerStatements) {
  QueueFixture f;
  f.slow_down();
  Outcomes outcomes;
  const auto before = f.counts().executed;
  for (int i = 1; i <= 50; ++i) {
    // The division is done in single precision, like a slider's value; the last step, 50 / 50, is
    // exactly 1.0, so it can be compared without a tolerance.
    const double t = static_cast<double>(static_cast<float>(i) / 50.0f);
    f.cx().update([&](App& app) { outcomes.watch(app, xt::update_thread(f.row_with(t), app)); });
    // Some moves come while a write runs, some while none does.
    if (i % 10 == 0) f.cx().run_until_parked();
  }
  // An empty queue does not by itself say that the callers' coroutines have resumed, so both
  // conditions are awaited.
  ASSERT_TRUE(run_until(f.cx(), [&] { return f.idle() && outcomes.all_ended(); }));
  EXPECT_EQ(f.stored().temperature, 1.0) << "the last move is stored";
  const auto executed = f.counts().executed - before;
  EXPECT_LT(executed, 50u) << "waiting moves were coalesced";
  EXPECT_GE(executed, 1u);
  // This includes the changes that were replaced while waiting: they had no statement of their
  // own, yet their tasks still end in success.
  for (const auto& d : *outcomes.done) EXPECT_EQ(d, true) << "every caller hears that its value was stored";
}

// Order matters because a whole-row write also carries the columns of the partial ones. The first
// half queues partial writes behind a whole row, the second a whole row behind a partial write,
// and in both the later call must decide the shared columns.
TEST(ThreadSettingsUpdateQueue, WritesOfOtherColumnsKeepTheirPlaceBehindAWholeRowWrite) {
  QueueFixture f;
  f.slow_down();
  Outcomes outcomes;
  f.cx().update([&](App& app) {
    auto first = f.row_with(0.1);
    outcomes.watch(app, xt::update_thread(first, app));             // runs
    first.reasoning_effort = xstd::SharedString("ONE");
    outcomes.watch(app, xt::update_thread(first, app));             // waits
    // Run ahead of the waiting whole row, this effort would be overwritten by the "ONE" that row
    // carries.
    outcomes.watch(app, xt::update_thread_reasoning_effort(f.id, xstd::SharedString("THREE"), app));  // after it
    // This sets other columns than the effort writes around it, so the "TWO" that follows may
    // replace "THREE" but must not drop this one.
    outcomes.watch(app, xt::update_thread_provider_id_model_id(f.id, xstd::SharedString("anthropic"),
                                                                xstd::SharedString("claude-haiku-4-5"), app));
    outcomes.watch(app, xt::update_thread_reasoning_effort(f.id, xstd::SharedString("TWO"), app));  // replaces THREE
  });
  ASSERT_TRUE(run_until(f.cx(), [&] { return f.idle() && outcomes.all_ended(); }));
  auto stored = f.stored();
  EXPECT_EQ(stored.temperature, 0.1);
  EXPECT_EQ(std::string(stored.reasoning_effort->view()), "TWO");
  EXPECT_EQ(std::string(stored.provider_id->view()), "anthropic");
  EXPECT_EQ(std::string(stored.model_id->view()), "claude-haiku-4-5");

  // A whole-row write started later wins over the partial ones before it.
  f.cx().update([&](App& app) {
    outcomes.watch(app, xt::update_thread(f.row_with(0.2), app));  // runs
    outcomes.watch(app, xt::update_thread_reasoning_effort(f.id, xstd::SharedString("ONE"), app));
    // Built from the database, this copy can still hold the "TWO" of the first half, hence the
    // reset. An empty effort at the end then proves that this write came last; "ONE" would mean
    // that the partial write ran after it.
    auto last = f.row_with(0.3);
    last.reasoning_effort.reset();
    outcomes.watch(app, xt::update_thread(last, app));  // takes the partial one's place
  });
  ASSERT_TRUE(run_until(f.cx(), [&] { return f.idle() && outcomes.all_ended(); }));
  stored = f.stored();
  EXPECT_EQ(stored.temperature, 0.3);
  EXPECT_FALSE(stored.reasoning_effort);
  // All eight callers are checked, those whose write was replaced among them.
  for (const auto& d : *outcomes.done) EXPECT_EQ(d, true);
}

TEST(ThreadSettingsUpdateQueue, ARefusedWriteReachesItsCallerAndTheNextStillRuns) {
  QueueFixture f;
  // ABORT makes the statement fail and undoes its changes. The condition looks at the new
  // temperature, so -0.5 is refused and 0.4 passes.
  exec(f.db.pool, Statement(Sql("CREATE TRIGGER refuse_negative BEFORE UPDATE ON threads WHEN NEW.temperature < 0 BEGIN "
                                "SELECT RAISE(ABORT, 'refused'); END")));
  Outcomes outcomes;
  f.cx().update([&](App& app) {
    outcomes.watch(app, xt::update_thread(f.row_with(-0.5), app));
  });
  // The refused write has to end before the next is queued; otherwise the 0.4 could take its place
  // while it waits and nothing would be refused.
  ASSERT_TRUE(run_until(f.cx(), [&] { return f.idle() && outcomes.all_ended(); }));
  f.cx().update([&](App& app) {
    outcomes.watch(app, xt::update_thread(f.row_with(0.4), app));
    // A write to another table goes through as well after the refusal; the trigger watches threads
    // only.
    outcomes.watch(app, windows::ai_chat_window::xhelper::conversation::update_conversation_provider_id(
                            f.conversation_id, xstd::SharedString("deep-seek"), app));
  });
  ASSERT_TRUE(run_until(f.cx(), [&] { return f.idle() && outcomes.all_ended(); }));
  // The outcomes stand in the order of the watch calls: the refused row, the 0.4 and the
  // conversation's provider. The failure stays with its own caller.
  EXPECT_EQ(*outcomes.done, (std::vector<std::optional<bool>> {false, true, true}));
  EXPECT_EQ(f.stored().temperature, 0.4);
  EXPECT_EQ(count(f.db.pool, Statement(Sql("SELECT count(*) FROM conversations WHERE provider_id = 'deep-seek'"))), 1);
}

}  // namespace thread_settings_update_test
