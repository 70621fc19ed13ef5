/*
 * Exercises the connection pool against a real SQLite file: leasing and giving back, the limits on
 * number, waiting, idleness and age, closing, and the coroutine forms of these operations. Jobs
 * are lambdas that run on the worker thread of the leased connection. A connection also goes back
 * on that worker, so the pool's counts lag behind a release, and the tests poll them with
 * eventually where they depend on a return. Most setups go through make_pool, which leaves the
 * table t behind and waits until its own connection is back.
 */
#include "xdb/sqlite/pool.h"

#include "scheduler/block_on.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include "testing/temp_dir.h"

namespace {

using namespace xdb::sqlite;
using namespace std::chrono_literals;

ConnectOptions create_options(const testing_support::TempDir& dir) {
  ConnectOptions options;
  options.filename = (dir / "pool.sqlite").string();
  options.create_if_missing = true;
  options.journal_mode = JournalMode::Wal;
  // Writers from many threads wait their turn; on a loaded machine a turn
  // can take seconds, and no test here is about giving up.
  options.busy_timeout = 60000ms;
  return options;
}

// Polls a condition for at most five seconds.
template <class F>
bool eventually(F condition) {
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(2ms);
  }
  // One last look after the deadline, so a thread that was held up past it still sees a condition
  // that has become true meanwhile.
  return condition();
}

// Comparing num_idle with size, rather than with 1, also holds when a very short idle_timeout or
// max_lifetime has already closed the connection: then both are 0.
Pool make_pool(const testing_support::TempDir& dir, PoolOptions options = {}) {
  auto pool = Pool::connect_blocking(create_options(dir), options).value();
  auto made = pool.run_blocking([](Connection& conn) { return conn.execute_script(Sql("CREATE TABLE IF NOT EXISTS t (a)")); });
  EXPECT_TRUE(made.ok());
  // The connection goes back on its own worker thread: until it is idle, an
  // acquire would open a second one.
  EXPECT_TRUE(eventually([&] { return pool.num_idle() == pool.size(); }));
  return pool;
}

// The job does nothing but report the thread it runs on, which is the connection's worker.
xstd::Result<std::thread::id> thread_of(PooledConnection& conn) {
  return conn.run_blocking([](Connection&) -> xstd::Result<std::thread::id> { return std::this_thread::get_id(); });
}

TEST(Pool, EachConnectionHasItsOwnWorkerThread) {
  testing_support::TempDir dir;
  auto pool = make_pool(dir);
  // All three leases are held together; a connection given back in between could be reused, and
  // the set of thread ids would come out smaller than 3.
  auto a = pool.acquire_blocking().value();
  auto b = pool.acquire_blocking().value();
  auto c = pool.acquire_blocking().value();
  std::set<std::thread::id> ids { thread_of(a).value(), thread_of(b).value(), thread_of(c).value() };
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_FALSE(ids.contains(std::this_thread::get_id()));
  EXPECT_EQ(thread_of(a).value(), thread_of(a).value());
  EXPECT_EQ(pool.size(), 3u);
}

TEST(Pool, ConnectionsAreReusedAndLimited) {
  testing_support::TempDir dir;
  PoolOptions options;
  options.max_connections = 2;
  options.acquire_timeout = 100ms;
  auto pool = make_pool(dir, options);
  {
    auto a = pool.acquire_blocking().value();
    auto b = pool.acquire_blocking().value();
    auto refused = pool.acquire_blocking();
    ASSERT_TRUE(refused.is_error());
    // The 100 ms of acquire_timeout appear here in seconds, as 0.1s.
    EXPECT_EQ(refused.error().message(), "timed out after 0.1s waiting for a database connection");
  }
  // Both leases ended with the block above. Once both connections are idle, the next acquire has
  // one to reuse, so the size stays at 2.
  ASSERT_TRUE(eventually([&] { return pool.num_idle() == 2; }));
  auto again = pool.acquire_blocking();
  EXPECT_TRUE(again.ok());
  EXPECT_EQ(pool.size(), 2u);
}

TEST(Pool, WaiterGetsTheConnectionThatComesBack) {
  testing_support::TempDir dir;
  PoolOptions options;
  options.max_connections = 1;
  auto pool = make_pool(dir, options);
  auto held = pool.acquire_blocking().value();
  auto first_thread = thread_of(held).value();
  auto waiter = std::async(std::launch::async, [&] {
    auto conn = pool.acquire_blocking();
    // A default thread id stands for no thread, so a failed acquire shows up below as a mismatch
    // with first_thread.
    return conn.ok() ? thread_of(*conn).value() : std::thread::id();
  });
  // A refused acquire would have made the future ready; a timeout here means that the waiter is
  // blocked by the limit of one connection.
  EXPECT_EQ(waiter.wait_for(30ms), std::future_status::timeout);
  held.release();
  ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(waiter.get(), first_thread);
}

TEST(Pool, GivingBackRollsBackAnOpenTransaction) {
  testing_support::TempDir dir;
  PoolOptions options;
  options.max_connections = 1;
  auto pool = make_pool(dir, options);
  {
    auto conn = pool.acquire_blocking().value();
    // The transaction is begun with plain SQL, so no transaction object exists that could roll it
    // back. Only giving the connection back can do that.
    auto left_open = conn.run_blocking([](Connection& c) -> xstd::Result<void> {
      TRY(c.execute(Statement(Sql("BEGIN IMMEDIATE"))));
      TRY(c.execute(Statement(Sql("INSERT INTO t VALUES (1)"))));
      return xstd::ok();
    });
    ASSERT_TRUE(left_open.ok());
  }
  // With a limit of one, this job gets the same connection. Had the transaction stayed open, its
  // own row would be visible here and the count would be 1.
  auto count = pool.run_blocking([](Connection& c) -> xstd::Result<std::int64_t> {
    if (c.in_transaction()) return xstd::error("still in a transaction");
    auto row = TRY(c.fetch_one(Statement(Sql("SELECT count(*) AS n FROM t"))));
    return TRY(row.try_get_i64("n")).value_or(-1);
  });
  ASSERT_TRUE(count.ok()) << count.error().message();
  EXPECT_EQ(*count, 0);
}

TEST(Pool, CloseEndsIdleConnectionsAtOnceAndLeasedOnesOnReturn) {
  testing_support::TempDir dir;
  auto pool = make_pool(dir);
  auto leased = pool.acquire_blocking().value();
  { auto idle = pool.acquire_blocking().value(); }
  // `leased` took the connection left by make_pool, so the short lease above opened a second one.
  // Now one is idle and one is leased, and closing has to treat them differently.
  ASSERT_TRUE(eventually([&] { return pool.num_idle() == 1; }));

  std::atomic<bool> closed { false };
  pool.close_with([&] { closed = true; });
  EXPECT_TRUE(pool.is_closed());
  ASSERT_TRUE(eventually([&] { return pool.size() == 1; }));
  // One connection is still leased, so the callback must not have run yet; it reports the end of
  // the last connection, not the start of closing.
  EXPECT_FALSE(closed.load());
  auto refused = pool.acquire_blocking();
  ASSERT_TRUE(refused.is_error());
  EXPECT_EQ(refused.error().message(), "the connection pool is closed");

  // The leased connection still works until it goes back, then it closes.
  EXPECT_TRUE(leased.run_blocking([](Connection& c) { return c.ping(); }).ok());
  leased.release();
  ASSERT_TRUE(eventually([&] { return closed.load(); }));
  EXPECT_EQ(pool.size(), 0u);
}

TEST(Pool, CloseFailsWaitingAcquires) {
  testing_support::TempDir dir;
  PoolOptions options;
  options.max_connections = 1;
  auto pool = make_pool(dir, options);
  auto held = pool.acquire_blocking().value();
  auto waiter = std::async(std::launch::async, [&] { return pool.acquire_blocking(); });
  // An unfinished future says only that the acquire has not returned, which is also true before
  // its thread gets going. The pause below gives it time to start waiting.
  ASSERT_TRUE(eventually([&] { return waiter.wait_for(0s) == std::future_status::timeout; }));
  std::this_thread::sleep_for(20ms);
  // Closing waits for the leased connection, so it needs a thread of its own. The waiter's result
  // is read before `held` goes back, which shows that the close ended the wait; joining the closer
  // before the release would hang.
  std::thread closer([&] { pool.close_blocking(); });
  auto result = waiter.get();
  ASSERT_TRUE(result.is_error());
  EXPECT_EQ(result.error().message(), "the connection pool is closed");
  held.release();
  closer.join();
  EXPECT_EQ(pool.size(), 0u);
}

TEST(Pool, IdleAndOldConnectionsAreClosed) {
  testing_support::TempDir dir;
  PoolOptions idle_options;
  idle_options.idle_timeout = 30ms;
  auto idle_pool = make_pool(dir, idle_options);
  // Nothing is leased or given back here: the pool has to close the connection by itself once it
  // has been idle for 30 ms.
  ASSERT_TRUE(eventually([&] { return idle_pool.size() == 0; }));

  PoolOptions old_options;
  old_options.max_lifetime = 1ms;
  // The lease below is held for 5 ms against a lifetime of 1 ms, so its connection is too old to
  // be kept when it goes back.
  auto old_pool = make_pool(dir, old_options);
  { auto conn = old_pool.acquire_blocking().value(); std::this_thread::sleep_for(5ms); }
  ASSERT_TRUE(eventually([&] { return old_pool.size() == 0; }));
  // A fresh connection replaces it.
  EXPECT_TRUE(old_pool.run_blocking([](Connection& c) { return c.ping(); }).ok());
}

TEST(Pool, ConnectFailsOnAFileThatIsNotADatabase) {
  testing_support::TempDir dir;
  // The content matters: SQLite takes an empty file for a new database, but a block without its
  // header is refused, and connecting must report that at once.
  std::ofstream(dir / "pool.sqlite") << std::string(4096, 'x');
  ConnectOptions options;
  options.filename = (dir / "pool.sqlite").string();
  auto pool = Pool::connect_blocking(options);
  ASSERT_TRUE(pool.is_error());
  EXPECT_EQ(pool.error().message(), "file is not a database (sqlite code 26)");
}

TEST(Pool, ManyThreadsShareTheConnections) {
  testing_support::TempDir dir;
  PoolOptions options;
  options.max_connections = 4;
  auto pool = make_pool(dir, options);
  std::vector<std::thread> threads;
  std::atomic<int> failures { 0 };
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        auto done = pool.run_blocking([&](Connection& c) -> xstd::Result<void> {
          // The values differ across threads and rounds: thread 7 in round 49 inserts 7049.
          // Together 8 threads with 50 rounds make the 400 rows counted below.
          TRY(c.execute(Statement(Sql("INSERT INTO t VALUES (?)"), { t * 1000 + i })));
          return xstd::ok();
        });
        // Failures are only counted on the threads and checked after the join.
        if (done.is_error()) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_LE(pool.size(), 4u);
  auto count = pool.run_blocking([](Connection& c) -> xstd::Result<std::int64_t> {
    auto row = TRY(c.fetch_one(Statement(Sql("SELECT count(*) AS n FROM t"))));
    return TRY(row.try_get_i64("n")).value_or(-1);
  });
  EXPECT_EQ(count.value(), 400);
}

TEST(PoolDeathTest, BlockingRunOnTheConnectionsOwnWorkerStops) {
  // This style runs the test program anew for the child instead of just forking, which matters
  // with threads about: a fork copies only the calling thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::TempDir dir;
  // The pool is made inside the statement, so its workers live in the child process. The inner
  // call would wait for a job that can start only when the outer one ends, on the same worker; the
  // process stops with a message instead of hanging.
  EXPECT_DEATH(
      {
        auto pool = make_pool(dir);
        auto conn = pool.acquire_blocking().value();
        auto* self = &conn;
        (void)conn.run_blocking([self](Connection&) { return self->run_blocking([](Connection& c) { return c.ping(); }); });
      },
      "a blocking database call was made on the connection's own worker thread");
}

}  // namespace

namespace {

// The pool is taken by value, so the coroutine keeps its own handle across suspensions. The lease
// is released before the count because run leases for itself and would otherwise need a second
// connection.
scheduler::Task<xstd::Result<std::int64_t>> insert_and_count(Pool pool) {
  auto conn = co_await pool.acquire();
  auto lease = CO_TRY(std::move(conn));
  auto inserted = co_await lease.run([](Connection& c) { return c.execute(Statement(Sql("INSERT INTO t VALUES (1)"))); });
  CO_TRY(std::move(inserted));
  lease.release();
  co_return co_await pool.run([](Connection& c) -> xstd::Result<std::int64_t> {
    auto row = TRY(c.fetch_one(Statement(Sql("SELECT count(*) AS n FROM t"))));
    return TRY(row.try_get_i64("n")).value_or(-1);
  });
}

TEST(PoolAsync, AwaitableOperations) {
  testing_support::TempDir dir;
  auto pool = make_pool(dir);
  EXPECT_EQ(scheduler::block_on(insert_and_count(pool)).value(), 1);
  // Awaiting close lasts until the connections are gone, so the size can be read right after it
  // without polling.
  scheduler::block_on(pool.close());
  EXPECT_EQ(pool.size(), 0u);
  auto refused = scheduler::block_on(pool.acquire());
  ASSERT_TRUE(refused.is_error());
  EXPECT_EQ(refused.error().message(), "the connection pool is closed");
}

TEST(PoolAsync, ConnectOpensAndChecksOneConnection) {
  testing_support::TempDir dir;
  auto pool = scheduler::block_on(Pool::connect(create_options(dir)));
  ASSERT_TRUE(pool.ok());
  // The connection opened as a check is kept, not thrown away: it becomes the pool's first idle
  // one.
  ASSERT_TRUE(eventually([&] { return pool->num_idle() == 1; }));
  std::ofstream(dir / "bad.sqlite") << std::string(4096, 'x');
  ConnectOptions bad;
  bad.filename = (dir / "bad.sqlite").string();
  auto refused = scheduler::block_on(Pool::connect(bad));
  ASSERT_TRUE(refused.is_error());
  EXPECT_EQ(refused.error().message(), "file is not a database (sqlite code 26)");
}

TEST(PoolAsync, DroppedAcquireGivesTheLateConnectionBack) {
  testing_support::TempDir dir;
  PoolOptions options;
  options.max_connections = 1;
  auto pool = make_pool(dir, options);
  auto held = pool.acquire_blocking().value();
  { auto abandoned = pool.acquire(); }
  // Nobody is left to receive a connection for the dropped acquire. If this one were lost to it,
  // num_idle would stay at 0 and the limit of one would block the next acquire.
  held.release();
  ASSERT_TRUE(eventually([&] { return pool.num_idle() == 1; }));
  EXPECT_TRUE(pool.acquire_blocking().ok());
}

TEST(PoolAsync, DroppedRunStillRunsItsJob) {
  testing_support::TempDir dir;
  auto pool = make_pool(dir);
  {
    auto conn = pool.acquire_blocking().value();
    { auto dropped = conn.run([](Connection& c) { return c.execute(Statement(Sql("INSERT INTO t VALUES (7)"))); }); }
  }
  // The count may run on another connection before the insert is done, so it is repeated. Asking
  // for exactly 1 also catches a job that ran twice.
  ASSERT_TRUE(eventually([&] {
    auto n = pool.run_blocking([](Connection& c) -> xstd::Result<std::int64_t> {
      auto row = TRY(c.fetch_one(Statement(Sql("SELECT count(*) AS n FROM t WHERE a = 7"))));
      return TRY(row.try_get_i64("n")).value_or(-1);
    });
    return n.ok() && *n == 1;
  }));
}

}  // namespace
