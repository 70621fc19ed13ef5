#pragma once
// Pool: a shared, counted handle to a pool of SQLite connections, each with
// its own worker thread. A connection is leased with acquire and goes back
// to the pool when the lease goes; statements run as closures on the
// connection's worker. Every operation has an awaitable form (a
// scheduler::Task completed from the worker through a oneshot), a blocking
// form for start-up code and tests, and a callback core.
//
//   scheduler::Task<xstd::Result<std::int64_t>> count_prompts(Pool pool) {
//     co_return co_await pool.run([](Connection& conn) -> xstd::Result<std::int64_t> {
//       auto row = TRY(conn.fetch_one(statement));
//       return TRY(row.try_get_i64("n")).value_or(0);
//     });
//   }
//
// Blocking calls must not be made on a worker thread of the same pool;
// run_blocking() on a connection's own worker stops the program.
//
// A lease gives back a connection whose transaction was left open only after
// rolling it back, so an idle connection never holds a lock.

#include <chrono>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "xdb/detail/completion.h"
#include "xstd/unique_function.h"
#include "xdb/sqlite/connection.h"
#include "xdb/sqlite/worker.h"
#include "scheduler/oneshot.h"
#include "scheduler/task.h"
#include "xstd/panic.h"
#include "xstd/result.h"

namespace xdb::sqlite {

struct PoolOptions {
  std::size_t max_connections { 10 };
  // A connection handed out from the idle queue is pinged first.
  bool test_before_acquire { true };
  // A wait for a connection gives up after this long.
  std::chrono::milliseconds acquire_timeout { std::chrono::seconds(30) };
  // An idle connection is closed after this long without use (0: never).
  std::chrono::milliseconds idle_timeout { std::chrono::minutes(10) };
  // A connection is replaced after this long (0: never).
  std::chrono::milliseconds max_lifetime { std::chrono::minutes(30) };
};

namespace internal {
struct PoolShared;
struct LiveConnection;
}  // namespace internal

class Pool;

class PooledConnection {
 public:
  PooledConnection(PooledConnection&& other) noexcept;
  PooledConnection& operator=(PooledConnection&& other) noexcept;
  PooledConnection(const PooledConnection&) = delete;
  PooledConnection& operator=(const PooledConnection&) = delete;
  ~PooledConnection();

  // Queues a job on the connection's worker; jobs run in the order posted.
  void post(Worker::Job job);

  // Queues `f(Connection&)` on the worker at once; the task yields its
  // xstd::Result. The job runs even when the task is dropped, so `f` must
  // own what it uses (capture by value) unless the task is surely awaited.
  template <class F>
  auto run(F f) -> scheduler::Task<std::invoke_result_t<F&, Connection&>>;
  // The same, waiting on the calling thread.
  template <class F>
  auto run_blocking(F f) -> std::invoke_result_t<F&, Connection&>;

  // Gives the connection back now instead of when the lease goes.
  void release();

 private:
  friend struct internal::PoolShared;
  PooledConnection(std::shared_ptr<internal::PoolShared> pool, std::unique_ptr<internal::LiveConnection> conn);
  bool on_own_worker() const;

  std::shared_ptr<internal::PoolShared> m_pool;
  std::unique_ptr<internal::LiveConnection> m_conn;
};

using AcquireCallback = xstd::UniqueFunction<void(xstd::Result<PooledConnection>)>;
using CloseCallback = xstd::UniqueFunction<void()>;

class Pool {
 public:
  // Builds the pool and opens and checks one connection before it is ready.
  static scheduler::Task<xstd::Result<Pool>> connect(ConnectOptions connect, PoolOptions options = {});
  static xstd::Result<Pool> connect_blocking(ConnectOptions connect, PoolOptions options = {});

  // Calls `done` once with a lease or the pool's error (closed, timed out,
  // or the failure to open a new connection), on whichever thread produced
  // it: a worker, the pool's timer thread, or the caller for a closed pool.
  void acquire_with(AcquireCallback done);
  // The awaitable form: the request is queued at once. Dropping the task
  // gives a connection that arrives later straight back.
  scheduler::Task<xstd::Result<PooledConnection>> acquire();
  xstd::Result<PooledConnection> acquire_blocking();

  // acquire(), then run(f) on the leased connection, then give it back.
  template <class F>
  auto run(F f) -> scheduler::Task<std::invoke_result_t<F&, Connection&>>;
  template <class F>
  auto run_blocking(F f) -> std::invoke_result_t<F&, Connection&>;

  // Marks the pool closed (no connection is handed out any more), closes
  // the idle connections, closes the leased ones as they come back, and
  // calls `done` once no connection of the pool is left.
  void close_with(CloseCallback done);
  scheduler::Task<void> close();
  void close_blocking();

  bool is_closed() const;
  // Connections that exist, leased or idle, or are being opened.
  std::size_t size() const;
  std::size_t num_idle() const;

 private:
  explicit Pool(std::shared_ptr<internal::PoolShared> shared) : m_shared(std::move(shared)) {}

  std::shared_ptr<internal::PoolShared> m_shared;
};

namespace internal {

inline constexpr const char* kDroppedJob = "the database job was dropped before it ran";

template <class R>
scheduler::Task<R> await_result(scheduler::Receiver<R> rx) {
  auto value = co_await rx;
  if (!value) co_return R(xstd::error(kDroppedJob));
  co_return std::move(*value);
}

template <class R, class F>
scheduler::Task<R> run_on_pool(Pool pool, F f) {
  auto acquired = co_await pool.acquire();
  if (acquired.is_error()) co_return std::move(acquired).error();
  PooledConnection conn = std::move(acquired).value();
  co_return co_await conn.run(std::move(f));
}

}  // namespace internal

template <class F>
auto PooledConnection::run(F f) -> scheduler::Task<std::invoke_result_t<F&, Connection&>> {
  using R = std::invoke_result_t<F&, Connection&>;
  auto channel = scheduler::oneshot<R>();
  post([f = std::move(f), tx = std::move(channel.first)](Connection& conn) mutable { tx.send(f(conn)); });
  return internal::await_result<R>(std::move(channel.second));
}

template <class F>
auto PooledConnection::run_blocking(F f) -> std::invoke_result_t<F&, Connection&> {
  using R = std::invoke_result_t<F&, Connection&>;
  using T = typename R::value_type;
  if (on_own_worker()) xstd::panic("a blocking database call was made on the connection's own worker thread");
  auto completion = xdb::detail::make_completion<T>();
  post([f = std::move(f), sender = std::move(completion.first)](Connection& conn) mutable { sender.send(f(conn)); });
  return completion.second.wait();
}

template <class F>
auto Pool::run(F f) -> scheduler::Task<std::invoke_result_t<F&, Connection&>> {
  return internal::run_on_pool<std::invoke_result_t<F&, Connection&>>(*this, std::move(f));
}

template <class F>
auto Pool::run_blocking(F f) -> std::invoke_result_t<F&, Connection&> {
  auto conn = acquire_blocking();
  if (conn.is_error()) return std::move(conn).error();
  return conn->run_blocking(std::move(f));
}

}  // namespace xdb::sqlite
