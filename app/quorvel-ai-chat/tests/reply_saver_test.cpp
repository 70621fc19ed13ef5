// The saves of a streamed reply: their pacing over simulated streams of
// every kind (what they cost, what a crash would lose), and the saver over
// a real database file: one save in flight, the newest reply wins, a
// refusal ends the saving, a stopped reply keeps its last offer.

#include "windows/ai_chat_window/xhelper/conversation/reply_saver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "db/message/create_message.h"
#include "db/conversation/create_conversation.h"
#include "db/thread/create_thread.h"
#include "db_fixture.h"
#include "scheduler/block_on.h"
#include "io-runtime/runtime.h"

namespace reply_saver_test {

using namespace test_fixtures;
using quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::ReplySaver;
using quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::ReplySnapshot;
using quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::save_due;
using quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::SaveDue;
using quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::SaveMark;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// ---- pacing, simulated (saves take no time) ----

struct Paced {
  std::size_t reply_bytes { 0 };
  std::size_t saved_bytes { 0 };  // the final save included
  int saves { 0 };
  bool loss_within_bound { true };
  double seconds { 0 };
};

// `events` events of `bytes` each, `every` apart (0: a burst).
Paced simulate(std::size_t events, std::size_t bytes, milliseconds every) {
  const Clock::time_point start {};
  Paced out;
  std::optional<SaveMark> last;
  std::optional<Clock::time_point> timer;
  std::size_t size = 0;
  // The reply's size at each event, to know what had streamed a second ago.
  std::vector<std::pair<Clock::time_point, std::size_t>> history;
  std::size_t seen = 0;
  std::size_t a_second_ago = 0;
  auto save = [&](Clock::time_point now) {
    last = SaveMark { size, now };
    out.saved_bytes += size;
    ++out.saves;
    timer.reset();
  };
  auto look = [&](Clock::time_point now) {
    SaveDue due = save_due(last, size, now);
    if (due.kind == SaveDue::Kind::Now) save(now);
    if (due.kind == SaveDue::Kind::Later && !timer) timer = due.at;
  };
  for (std::size_t i = 0; i < events; ++i) {
    const Clock::time_point now = start + every * static_cast<int>(i);
    if (timer && *timer <= now) {
      const auto at = *timer;
      timer.reset();
      look(at);
    }
    size += bytes;
    history.emplace_back(now, size);
    look(now);
    // What a crash now would lose: nothing older than about a second (one
    // interval, and one event), however long the reply.
    const std::size_t kept = last ? last->size : 0;
    while (seen < history.size() && history[seen].first + milliseconds(1000) + every <= now) {
      a_second_ago = history[seen].second;
      ++seen;
    }
    if (kept < a_second_ago) out.loss_within_bound = false;
  }
  out.reply_bytes = size;
  out.seconds = static_cast<double>(events) * every.count() / 1000.0;
  out.saved_bytes += size;  // the final save
  return out;
}

// The size rule hands SQLite under sixteen times the reply; the saves a
// second apart add at most the reply once a second.
TEST(ReplySavePacing, BytesSavedStayUnderSixteenTimesTheReplyPlusOnceASecondWhateverThePacing) {
  struct Case {
    const char* what;
    std::size_t events;
    std::size_t bytes;
    milliseconds every;
  };
  const Case cases[] = {
    { "a burst of 10,000", 10'000, 6, milliseconds(0) },
    { "a burst of 100,000", 100'000, 4, milliseconds(0) },
    { "100 a second", 10'000, 6, milliseconds(10) },
    { "5 a second for ten minutes", 3'000, 6, milliseconds(200) },
    { "one a second for an hour", 3'600, 40, milliseconds(1000) },
    { "1 MB a second for a minute", 6'000, 10'000, milliseconds(10) },
    { "large pieces slowly", 2'000, 4'096, milliseconds(500) },
    { "a slow reply for 90 seconds", 4'500, 30, milliseconds(20) },
  };
  for (const auto& c : cases) {
    auto paced = simulate(c.events, c.bytes, c.every);
    const double bound = 16.0 * paced.reply_bytes + (1u << 20) + paced.seconds * paced.reply_bytes;
    EXPECT_LT(static_cast<double>(paced.saved_bytes), bound) << c.what << ": " << paced.saves << " saves";
    EXPECT_TRUE(paced.loss_within_bound) << c.what;
  }
}

TEST(ReplySavePacing, TheFirstSaveIsAtOnceAndLaterOnesWaitForGrowthOrTime) {
  const Clock::time_point t0 {};
  EXPECT_EQ(save_due(std::nullopt, 0, t0).kind, SaveDue::Kind::Now);
  const SaveMark mark { 8000, t0 };
  // Any growth short of the size rule: once a second has passed.
  for (std::size_t size : { std::size_t { 8000 }, std::size_t { 8001 }, std::size_t { 9000 } }) {
    auto due = save_due(mark, size, t0 + milliseconds(200));
    EXPECT_EQ(due.kind, SaveDue::Kind::Later) << size;
    EXPECT_EQ(due.at, t0 + ReplySaver::kInterval) << size;
    EXPECT_EQ(save_due(mark, size, t0 + milliseconds(1000)).kind, SaveDue::Kind::Now) << size;
  }
  // 64 KiB more: at once.
  EXPECT_EQ(save_due(mark, 8000 + 64 * 1024, t0 + milliseconds(1)).kind, SaveDue::Kind::Now);
  // Far past 512 KiB, 64 KiB is not an eighth: it waits for the second,
  // and no longer however long the reply.
  const SaveMark long_reply { 4u << 20, t0 };
  EXPECT_EQ(save_due(long_reply, (4u << 20) + 64 * 1024, t0 + milliseconds(1)).kind, SaveDue::Kind::Later);
  EXPECT_EQ(save_due(long_reply, (4u << 20) + 64 * 1024, t0 + milliseconds(1000)).kind, SaveDue::Kind::Now);
  EXPECT_EQ(save_due(long_reply, (4u << 20) + (1u << 19), t0 + milliseconds(1)).kind, SaveDue::Kind::Now);
  // A reply that became shorter (replaced) is saved at once.
  EXPECT_EQ(save_due(mark, 10, t0).kind, SaveDue::Kind::Now);
}

// ---- the saver over a real database ----

struct SaverHarness {
  MigratedDb db;
  std::unique_ptr<io_runtime::Runtime> runtime = io_runtime::Runtime::create({ .workers = 2 }).value();
  std::int64_t message_id { 0 };
  std::atomic<int> failures { 0 };

  SaverHarness() {
    message_id = db.pool
                     .run_blocking([](Connection& c) -> xstd::Result<std::int64_t> {
                       auto conversation = TRY(quorvel_ai_chat::db::conversation::create_conversation(c, std::nullopt, false, false));
                       auto thread = TRY(quorvel_ai_chat::db::thread::create_thread(c, conversation, {}));
                       return quorvel_ai_chat::db::message::create_message(
                           c, thread, std::nullopt, quorvel_ai_chat::models::message::MessageRole::Assistant, std::nullopt);
                     })
                     .value();
    // Every content a save writes, in order.
    exec(db.pool, Statement(Sql("CREATE TABLE saves (content)")));
    exec(db.pool, Statement(Sql("CREATE TRIGGER log_saves AFTER UPDATE OF content ON messages BEGIN "
                                "INSERT INTO saves VALUES (NEW.content); END")));
  }

  std::unique_ptr<ReplySaver> saver(std::optional<quorvel_ai_chat::db::LastWrites> last_writes = std::nullopt) {
    return std::make_unique<ReplySaver>(quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::ReplySaverOptions {
        db.pool, message_id, true, runtime->executor().shared_from_this(), [this] { ++failures; }, std::move(last_writes) });
  }
  Connection write_lock_holder() {
    xdb::sqlite::ConnectOptions o;
    o.filename = (db.dir / "db" / "main.sqlite").string();
    return Connection::open(o).value();
  }
  std::vector<std::string> saves() {
    std::vector<std::string> out;
    for (auto& r : rows(db.pool, Statement(Sql("SELECT content FROM saves ORDER BY rowid")))) {
      out.push_back(r.try_get_string("content").value().value_or("<null>"));
    }
    return out;
  }
  std::string stored() {
    auto r = rows(db.pool, Statement(Sql("SELECT content FROM messages WHERE id = ?"), { message_id }));
    return r.at(0).try_get_string("content").value().value_or("<null>");
  }
};

ReplySnapshot text(std::string t, std::optional<std::int64_t> tokens = std::nullopt) {
  return ReplySnapshot { ai::Content(xstd::SharedString(std::move(t))), tokens, xstd::SharedString("msg_1") };
}

bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(milliseconds(1));
  return done();
}

// While a save waits for the database, the reply grows on; when the save
// ends, the next one takes the newest reply, and nothing in between.
TEST(ReplySaver, OneSaveInFlightAndTheNewestWins) {
  SaverHarness h;
  auto saver = h.saver();
  // Another connection holds the write lock: the first save waits for it.
  auto holder = h.write_lock_holder();
  auto lock = holder.begin().value();
  saver->offer(text("a"));
  std::string reply = "a";
  for (int i = 0; i < 200; ++i) {
    reply += std::string(1000, static_cast<char>('b' + i % 20));
    saver->offer(text(reply));
  }
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_TRUE(h.saves().empty());
  ASSERT_TRUE(lock.commit().ok());
  // The first save took the reply as it stood when the save began; the
  // second, the newest; none of the offers between had a save of its own.
  ASSERT_TRUE(eventually([&] { return h.saves().size() == 2; }));
  auto saves = h.saves();
  EXPECT_TRUE(("\"" + reply + "\"").starts_with(saves[0].substr(0, saves[0].size() - 1)));
  EXPECT_TRUE(saves[1] == "\"" + reply + "\"") << saves[1].size() << " bytes, not " << reply.size() + 2;
  reply += "end";
  auto finished = scheduler::block_on(saver->finish(text(reply, 42)));
  ASSERT_TRUE(finished.ok());
  EXPECT_EQ(h.saves().size(), 3u);
  EXPECT_EQ(h.stored(), "\"" + reply + "\"");
  EXPECT_EQ(count(h.db.pool, Statement(Sql("SELECT token_count FROM messages WHERE id = ?"), { h.message_id })), 42);
  EXPECT_EQ(h.failures, 0);
}

TEST(ReplySaver, ARefusedSaveEndsTheSavingAndTheFinishTellsIt) {
  SaverHarness h;
  exec(h.db.pool, Statement(Sql("CREATE TRIGGER refuse BEFORE UPDATE OF content ON messages WHEN NEW.content LIKE '%no%' "
                                "BEGIN SELECT RAISE(ABORT, 'disk refused'); END")));
  auto saver = h.saver();
  saver->offer(text("no"));
  ASSERT_TRUE(eventually([&] { return h.failures == 1; }));
  ASSERT_TRUE(saver->failure());
  EXPECT_NE(saver->failure()->display_chain().find("disk refused"), std::string::npos);
  // Nothing more is written, not even the final save.
  saver->offer(text("yes"));
  auto finished = scheduler::block_on(saver->finish(text("yes, finally")));
  ASSERT_FALSE(finished.ok());
  EXPECT_NE(finished.error().display_chain().find("disk refused"), std::string::npos);
  EXPECT_EQ(h.stored(), "<null>");
  EXPECT_EQ(h.failures, 1);
}

// A saver dropped unfinished (the reply was stopped) still saves the last
// reply it was offered, after the save in flight.
TEST(ReplySaver, ADroppedSaverStillSavesItsLastOffer) {
  SaverHarness h;
  {
    auto saver = h.saver();
    saver->offer(text("first"));
    saver->offer(text("first, and then what was shown"));
  }
  ASSERT_TRUE(eventually([&] { return h.stored() == "\"first, and then what was shown\""; }));
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(h.saves().back(), "\"first, and then what was shown\"");
}

// A saver holds the database's last writes until its last save has ended:
// dropped, finished, or asked to write now as the quit asks (the reply
// goes on, unsaved, unseen by the database that closes).
TEST(ReplySaver, ASaverHoldsTheLastWritesUntilItsLastSaveHasEnded) {
  SaverHarness h;
  quorvel_ai_chat::db::LastWrites writes;
  auto holder = h.write_lock_holder();
  auto lock = holder.begin().value();
  {
    auto saver = h.saver(writes);
    EXPECT_EQ(writes.held(), 1u);
    saver->offer(text("first"));
    saver->offer(text("first, and then what was shown"));
  }
  // Dropped, with its saves waiting for the write lock: still held.
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(writes.held(), 1u);
  EXPECT_EQ(h.stored(), "<null>");
  ASSERT_TRUE(lock.commit().ok());
  ASSERT_TRUE(eventually([&] { return writes.held() == 0; }));
  EXPECT_EQ(h.stored(), "\"first, and then what was shown\"");

  // Finished: let go once the final save is written; a saver given no
  // last writes changes nothing.
  auto saver = h.saver(writes);
  auto unheld = h.saver();
  saver->offer(text("again"));
  ASSERT_TRUE(scheduler::block_on(saver->finish(text("again, whole"))).ok());
  EXPECT_EQ(writes.held(), 0u);
  EXPECT_EQ(h.stored(), "\"again, whole\"");
  unheld.reset();
  EXPECT_EQ(writes.held(), 0u);

  // Asked to write now: the last offer is saved, the hold goes, and later
  // offers write nothing.
  auto quitting = h.saver(writes);
  quitting->offer(text("shown at the quit"));
  ASSERT_TRUE(eventually([&] { return h.stored() == "\"shown at the quit\""; }));
  quitting->offer(text("shown at the quit, and more"));
  writes.write_now();
  ASSERT_TRUE(eventually([&] { return writes.held() == 0; }));
  EXPECT_EQ(h.stored(), "\"shown at the quit, and more\"");
  const std::size_t saves = h.saves().size();
  quitting->offer(text("after the quit"));
  quitting.reset();
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(h.saves().size(), saves);
  EXPECT_EQ(h.stored(), "\"shown at the quit, and more\"");
}
}  // namespace reply_saver_test
