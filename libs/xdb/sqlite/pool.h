#pragma once
// Pool: a shared, counted handle to a pool of SQLite connections, each with
// its own worker thread. A connection is leased with acquire (a callback
// core, and a blocking form until the async runtime lands) and goes back to
// the pool when the lease goes; statements run as closures on the
// connection's worker.
//
//   auto pool = TRY(Pool::connect({ .filename = path }));
//   auto id = TRY(pool.run([&](Connection& conn) -> xstd::Result<std::int64_t> {
//     auto row = TRY(conn.fetch_one(statement));
//     return TRY(row.try_get_i64("id")).value_or(0);
//   }));
//   pool.close();
//
// Blocking calls (acquire, run, close) must not be made on a worker thread of
// the same pool; run() on a connection's own worker stops the program.
//
// A lease gives back a connection whose transaction was left open only after
// rolling it back, so an idle connection never holds a lock.

#include <chrono>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "xdb/detail/completion.h"
#include "xdb/detail/unique_function.h"
#include "xdb/sqlite/connection.h"
#include "xdb/sqlite/worker.h"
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

class PooledConnection {
 public:
  PooledConnection(PooledConnection&& other) noexcept;
  PooledConnection& operator=(PooledConnection&& other) noexcept;
  PooledConnection(const PooledConnection&) = delete;
  PooledConnection& operator=(const PooledConnection&) = delete;
  ~PooledConnection();

  // Queues a job on the connection's worker; jobs run in the order posted.
  void post(Worker::Job job);

  // Runs `f(Connection&)` on the worker and waits for its xstd::Result.
  template <class F>
  auto run(F f) -> std::invoke_result_t<F&, Connection&>;

  // Gives the connection back now instead of when the lease goes.
  void release();

 private:
  friend struct internal::PoolShared;
  PooledConnection(std::shared_ptr<internal::PoolShared> pool, std::unique_ptr<internal::LiveConnection> conn);
  bool on_own_worker() const;

  std::shared_ptr<internal::PoolShared> m_pool;
  std::unique_ptr<internal::LiveConnection> m_conn;
};

using AcquireCallback = xdb::detail::UniqueFunction<void(xstd::Result<PooledConnection>)>;
using CloseCallback = xdb::detail::UniqueFunction<void()>;

class Pool {
 public:
  // Builds the pool and opens and checks one connection before returning.
  static xstd::Result<Pool> connect(ConnectOptions connect, PoolOptions options = {});

  // Calls `done` once with a lease or the pool's error (closed, timed out,
  // or the failure to open a new connection), on whichever thread produced
  // it: a worker, the pool's timer thread, or the caller for a closed pool.
  void acquire_with(AcquireCallback done);
  // The blocking form of acquire_with.
  xstd::Result<PooledConnection> acquire();
  // acquire(), then run(f) on the leased connection, then give it back.
  template <class F>
  auto run(F f) -> std::invoke_result_t<F&, Connection&>;

  // Marks the pool closed (no connection is handed out any more), closes
  // the idle connections, closes the leased ones as they come back, and
  // calls `done` once no connection of the pool is left.
  void close_with(CloseCallback done);
  // The blocking form of close_with.
  void close();

  bool is_closed() const;
  // Connections that exist, leased or idle, or are being opened.
  std::size_t size() const;
  std::size_t num_idle() const;

 private:
  explicit Pool(std::shared_ptr<internal::PoolShared> shared) : m_shared(std::move(shared)) {}

  std::shared_ptr<internal::PoolShared> m_shared;
};

template <class F>
auto PooledConnection::run(F f) -> std::invoke_result_t<F&, Connection&> {
  using R = std::invoke_result_t<F&, Connection&>;
  using T = typename R::value_type;
  if (on_own_worker()) xstd::panic("a blocking database call was made on the connection's own worker thread");
  auto completion = xdb::detail::make_completion<T>();
  post([f = std::move(f), sender = std::move(completion.first)](Connection& conn) mutable { sender.send(f(conn)); });
  return completion.second.wait();
}

template <class F>
auto Pool::run(F f) -> std::invoke_result_t<F&, Connection&> {
  auto conn = acquire();
  if (conn.is_error()) return std::move(conn).error();
  return conn->run(std::move(f));
}

}  // namespace xdb::sqlite
