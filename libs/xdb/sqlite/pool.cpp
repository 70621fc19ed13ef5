/*
 * Shares a limited number of SQLite connections, each living on its own worker thread, among
 * callers that wait by callback, task or blocking call. An acquire queues a waiter, and dispatch
 * pairs waiters with idle connections or opens new ones while there is room. A returned connection
 * is cleaned on its worker, then goes to the next waiter or the idle list. The reaper thread
 * expires waiters and idle connections and joins finished workers. One mutex guards the shared
 * state, and user callbacks run after it is released.
 */
#include "xdb/sqlite/pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "scheduler/timer.h"

namespace xdb::sqlite {

using Clock = std::chrono::steady_clock;

namespace internal {

// Has a single owner at a time: the opening list, the idle list, a job or action in flight, or a
// PooledConnection. created_at is taken before the file is opened, so the lifetime includes the
// opening.
struct LiveConnection {
  std::unique_ptr<Worker> worker;
  Clock::time_point created_at { Clock::now() };
};

struct IdleConnection {
  std::unique_ptr<LiveConnection> live;
  Clock::time_point idle_since;
};

// The deadline counts only while the waiter is queued; once it is taken off for a connection, the
// reaper no longer sees it.
struct Waiter {
  AcquireCallback done;
  Clock::time_point deadline;
};

using Actions = std::vector<xstd::UniqueFunction<void()>>;

xstd::Error closed_error() { return xstd::error("the connection pool is closed"); }

// Jobs and handles hold this through shared_from_this, so the pool outlives work in flight. The
// reaper holds a bare pointer instead, which lets the last handle end the pool.
struct PoolShared : std::enable_shared_from_this<PoolShared> {
  PoolShared(ConnectOptions connect, PoolOptions options) : connect(std::move(connect)), options(options) {}
  ~PoolShared();

  void start_reaper();
  void acquire(AcquireCallback done);
  void release(std::unique_ptr<LiveConnection> live);
  void close(CloseCallback done);

  // All of these run with `mutex` held; work that calls out of the pool is
  // put into `actions` and run after the lock is released.
  void dispatch(Actions& actions);
  void open_new(Waiter waiter);
  void hand_out(std::unique_ptr<LiveConnection> live, Waiter waiter, Actions& actions);
  void bury(std::unique_ptr<LiveConnection> live);
  bool lifetime_over(const LiveConnection& live, Clock::time_point now) const;
  bool idle_over(const IdleConnection& idle, Clock::time_point now) const;

  // Called on worker threads.
  void opened(LiveConnection* raw, xstd::Result<void> result, Waiter waiter);
  void give_back(std::unique_ptr<LiveConnection> live, bool healthy);

  void reaper_main(std::shared_ptr<std::atomic<bool>> alive);

  const ConnectOptions connect;
  const PoolOptions options;

  mutable std::mutex mutex;
  std::condition_variable reaper_wake;
  // Refuses new acquires, but the reaper keeps running to finish the joins; `stopping` is what
  // ends that thread.
  bool closed { false };
  bool stopping { false };
  // Connections that exist or are being opened, until their thread is joined.
  std::size_t size { 0 };
  std::deque<IdleConnection> idle;  // most recently returned at the back
  std::deque<Waiter> waiters;
  std::vector<std::unique_ptr<LiveConnection>> opening;
  // Workers waiting to be joined by the reaper. They still count in `size`, so their places are
  // not free yet.
  std::vector<std::unique_ptr<Worker>> graveyard;
  std::vector<CloseCallback> on_closed;
  // Allocated apart from the pool, so the reaper can still read it after a callback has destroyed
  // the pool.
  std::shared_ptr<std::atomic<bool>> alive { std::make_shared<std::atomic<bool>>(true) };
  std::thread reaper;
};

// Call without the mutex held: a callback may acquire, release or close, and each of these locks
// the same non-recursive mutex.
void run_actions(Actions& actions) {
  for (auto& action : actions) action();
  actions.clear();
}

PoolShared::~PoolShared() {
  {
    // Set under the lock so the reaper cannot check `stopping`, miss the notify and then go to
    // sleep.
    std::lock_guard lock(mutex);
    stopping = true;
  }
  alive->store(false);
  reaper_wake.notify_all();
  if (reaper.joinable()) {
    // NOTE: the last handle can go inside a callback that the timer thread
    // runs; that thread then sees `alive` false and leaves without touching
    // the pool again.
    if (reaper.get_id() == std::this_thread::get_id()) {
      // A thread cannot join itself, and destroying a std::thread that is still joinable would
      // terminate the program.
      reaper.detach();
    } else {
      reaper.join();
    }
  }
}

void PoolShared::start_reaper() {
  // Captures plain `this`, since a shared pointer here would keep the pool alive for good. The
  // token is copied for use after the pool has gone.
  reaper = std::thread([this, token = alive] { reaper_main(token); });
}

// A max_lifetime of zero means no limit. With 30 minutes, a connection created at 10:00 is over at
// exactly 10:30.
bool PoolShared::lifetime_over(const LiveConnection& live, Clock::time_point now) const {
  return options.max_lifetime.count() > 0 && now - live.created_at >= options.max_lifetime;
}

bool PoolShared::idle_over(const IdleConnection& entry, Clock::time_point now) const {
  return (options.idle_timeout.count() > 0 && now - entry.idle_since >= options.idle_timeout) ||
         lifetime_over(*entry.live, now);
}

// Needs the mutex held. The worker is only queued here, because joining would block under the lock
// and the caller may be that very worker thread. `size` drops later, in reaper_main.
void PoolShared::bury(std::unique_ptr<LiveConnection> live) {
  graveyard.push_back(std::move(live->worker));
  reaper_wake.notify_all();
}

void PoolShared::acquire(AcquireCallback done) {
  Actions actions;
  {
    std::lock_guard lock(mutex);
    if (closed) {
      actions.emplace_back([done = std::move(done)]() mutable { done(closed_error()); });
    } else {
      // Joins the back of the queue even when a connection is idle, so dispatch serves older
      // waiters first.
      waiters.push_back(Waiter { std::move(done), Clock::now() + options.acquire_timeout });
      dispatch(actions);
      if (!waiters.empty()) reaper_wake.notify_all();  // for its deadline
    }
  }
  run_actions(actions);
}

// Serves waiters from the front until none is left or no place is free. A buried connection still
// holds its place: with a maximum of 1 and its one idle connection expired, the waiter stays
// queued until the reaper has joined the worker and calls this again.
void PoolShared::dispatch(Actions& actions) {
  auto now = Clock::now();
  while (!waiters.empty()) {
    if (!idle.empty()) {
      // Taking the most recently returned connection lets the others age towards their idle
      // timeout.
      IdleConnection entry = std::move(idle.back());
      idle.pop_back();
      if (idle_over(entry, now)) {
        bury(std::move(entry.live));
        continue;
      }
      Waiter waiter = std::move(waiters.front());
      waiters.pop_front();
      hand_out(std::move(entry.live), std::move(waiter), actions);
    } else if (size < options.max_connections) {
      Waiter waiter = std::move(waiters.front());
      waiters.pop_front();
      open_new(std::move(waiter));
    } else {
      break;
    }
  }
}

void PoolShared::hand_out(std::unique_ptr<LiveConnection> live, Waiter waiter, Actions& actions) {
  auto self = shared_from_this();
  if (!options.test_before_acquire) {
    actions.emplace_back([self, live = std::move(live), waiter = std::move(waiter)]() mutable {
      waiter.done(PooledConnection(self, std::move(live)));
    });
    return;
  }
  // Fetched before `live` moves into the job. The job then owns the worker it runs on, until it
  // passes the connection on or buries it.
  Worker* worker = live->worker.get();
  worker->post([self, live = std::move(live), waiter = std::move(waiter)](Connection& conn) mutable {
    if (conn.ping().ok() && !conn.in_transaction()) {
      waiter.done(PooledConnection(self, std::move(live)));
      return;
    }
    // A broken connection is closed and the waiter is served again first.
    Actions actions;
    {
      std::lock_guard lock(self->mutex);
      self->bury(std::move(live));
      if (self->closed) {
        actions.emplace_back([waiter = std::move(waiter)]() mutable { waiter.done(closed_error()); });
      } else {
        // Goes back to the front with its first deadline, so a broken connection costs it neither
        // its turn nor extra time.
        self->waiters.push_front(std::move(waiter));
        self->dispatch(actions);
      }
    }
    run_actions(actions);
  });
}

void PoolShared::open_new(Waiter waiter) {
  // Counted before the worker starts, so later passes of dispatch cannot go over max_connections.
  ++size;
  auto live = std::make_unique<LiveConnection>();
  // The owning pointer moves into `opening`, so `opened` uses this address to find the entry
  // again.
  LiveConnection* raw = live.get();
  auto self = shared_from_this();
  // NOTE: `opened` takes the pool lock first, which this thread holds until
  // the worker is stored below, so the callback always finds it.
  live->worker = Worker::start(connect, [self, raw, waiter = std::move(waiter)](xstd::Result<void> result) mutable {
    self->opened(raw, std::move(result), std::move(waiter));
  });
  opening.push_back(std::move(live));
}

void PoolShared::opened(LiveConnection* raw, xstd::Result<void> result, Waiter waiter) {
  Actions actions;
  {
    std::lock_guard lock(mutex);
    auto it = std::find_if(opening.begin(), opening.end(), [&](auto& p) { return p.get() == raw; });
    std::unique_ptr<LiveConnection> live = std::move(*it);
    opening.erase(it);
    // A connection that opened after close() is buried as well, and its waiter gets the closed
    // error. A failed open is not retried: its own error goes to the waiter that caused it.
    if (result.is_error() || closed) {
      bury(std::move(live));
      xstd::Error error = result.is_error() ? std::move(result).error() : closed_error();
      actions.emplace_back([waiter = std::move(waiter), error = std::move(error)]() mutable { waiter.done(error); });
    } else {
      auto self = shared_from_this();
      actions.emplace_back([self, live = std::move(live), waiter = std::move(waiter)]() mutable {
        waiter.done(PooledConnection(self, std::move(live)));
      });
    }
  }
  run_actions(actions);
}

// The cleaning is posted to the worker because the connection belongs to that thread. An open
// transaction is rolled back there, and a failed rollback marks the connection unhealthy.
void PoolShared::release(std::unique_ptr<LiveConnection> live) {
  Worker* worker = live->worker.get();
  worker->post([self = shared_from_this(), live = std::move(live)](Connection& conn) mutable {
    bool healthy = true;
    if (conn.in_transaction()) healthy = conn.execute(Statement(Sql("ROLLBACK"))).ok();
    self->give_back(std::move(live), healthy);
  });
}

void PoolShared::give_back(std::unique_ptr<LiveConnection> live, bool healthy) {
  Actions actions;
  {
    std::lock_guard lock(mutex);
    auto now = Clock::now();
    // Checking `closed` first keeps the idle list empty once close() has cleared it.
    if (closed || !healthy || lifetime_over(*live, now)) {
      bury(std::move(live));
    } else if (!waiters.empty()) {
      // Just cleaned on its own thread: handed on without another ping.
      Waiter waiter = std::move(waiters.front());
      waiters.pop_front();
      auto self = shared_from_this();
      actions.emplace_back([self, live = std::move(live), waiter = std::move(waiter)]() mutable {
        waiter.done(PooledConnection(self, std::move(live)));
      });
    } else {
      bool was_empty = idle.empty();
      idle.push_back(IdleConnection { std::move(live), now });
      if (was_empty) reaper_wake.notify_all();  // for its idle deadline
    }
  }
  run_actions(actions);
}

// Connections in use are not taken away; give_back buries them on return. `done` therefore runs
// only after each handle is back and its worker joined. It may be called again: each call adds its
// own callback, or runs it at once when no connection is left.
void PoolShared::close(CloseCallback done) {
  Actions actions;
  {
    std::lock_guard lock(mutex);
    closed = true;
    for (auto& waiter : waiters) {
      actions.emplace_back([waiter = std::move(waiter)]() mutable { waiter.done(closed_error()); });
    }
    waiters.clear();
    for (auto& entry : idle) bury(std::move(entry.live));
    idle.clear();
    if (size == 0) {
      actions.push_back(std::move(done));
    } else {
      on_closed.push_back(std::move(done));
    }
    reaper_wake.notify_all();
  }
  run_actions(actions);
}

// Each pass either joins buried workers or sweeps for expired entries, and sleeps only when the
// sweep found nothing to do. It holds the lock except while joining, waiting or running callbacks.
void PoolShared::reaper_main(std::shared_ptr<std::atomic<bool>> token) {
  std::unique_lock lock(mutex);
  while (!stopping) {
    Actions actions;
    if (!graveyard.empty()) {
      // Taken out of the shared list so that the joins run unlocked; a worker may still need the
      // mutex to finish its last job.
      auto dead = std::move(graveyard);
      graveyard.clear();
      lock.unlock();
      std::size_t count = dead.size();
      dead.clear();  // ends each worker: its connection closes and its thread is joined
      lock.lock();
      // The minimum keeps the unsigned count from wrapping below zero.
      size -= std::min(size, count);
      // The places just freed may let queued waiters open new connections.
      if (!closed) dispatch(actions);
      if (closed && size == 0) {
        for (auto& done : on_closed) actions.push_back(std::move(done));
        on_closed.clear();
      }
    } else {
      auto now = Clock::now();
      // Idle connections past their time are closed.
      for (auto it = idle.begin(); it != idle.end();) {
        if (idle_over(*it, now)) {
          bury(std::move(it->live));
          it = idle.erase(it);
        } else {
          ++it;
        }
      }
      // Waiters past their deadline give up; every waiter has the same
      // timeout, so the oldest come first.
      while (!waiters.empty() && waiters.front().deadline <= now) {
        Waiter waiter = std::move(waiters.front());
        waiters.pop_front();
        auto seconds = std::chrono::duration<double>(options.acquire_timeout).count();
        // The timeout is turned into fractional seconds for the text, so 1500 ms reads as "1.5s".
        actions.emplace_back([waiter = std::move(waiter), seconds]() mutable {
          waiter.done(xstd::error(fmt::format("timed out after {}s waiting for a database connection", seconds)));
        });
      }
      if (actions.empty() && graveyard.empty()) {
        // Stays empty when nothing has a deadline. Otherwise the earliest wins: a waiter due in 5
        // s and an idle entry due in 2 s give a sleep of 2 s.
        std::optional<Clock::time_point> next;
        auto earliest = [&](Clock::time_point t) { next = next ? std::min(*next, t) : t; };
        if (!waiters.empty()) earliest(waiters.front().deadline);
        for (auto& entry : idle) {
          if (options.idle_timeout.count() > 0) earliest(entry.idle_since + options.idle_timeout);
          if (options.max_lifetime.count() > 0) earliest(entry.live->created_at + options.max_lifetime);
        }
        if (next) {
          reaper_wake.wait_until(lock, *next);
        } else {
          reaper_wake.wait(lock);
        }
        // Starts over instead of trusting the wake-up, so a spurious or early one does no harm.
        continue;
      }
    }
    if (actions.empty()) continue;
    // Also matters for the return below: a lock that is not held does not touch the mutex, which
    // may be gone with the pool.
    lock.unlock();
    run_actions(actions);
    // NOTE: a callback may have dropped the last handle to the pool.
    if (!token->load()) return;
    lock.lock();
  }
}

}  // namespace internal

PooledConnection::PooledConnection(std::shared_ptr<internal::PoolShared> pool, std::unique_ptr<internal::LiveConnection> conn)
    : m_pool(std::move(pool)), m_conn(std::move(conn)) {}

// Moving empties both pointers of the source, so its destructor gives nothing back.
PooledConnection::PooledConnection(PooledConnection&& other) noexcept = default;

PooledConnection& PooledConnection::operator=(PooledConnection&& other) noexcept {
  if (this != &other) {
    // The connection held so far must go back through the pool; overwriting the pointer would
    // destroy its worker on this thread instead.
    release();
    m_pool = std::move(other.m_pool);
    m_conn = std::move(other.m_conn);
  }
  return *this;
}

PooledConnection::~PooledConnection() { release(); }

// Does nothing on an empty or moved-from handle, so it can be called before the destructor runs.
// The local `pool` keeps the shared state alive during the call.
void PooledConnection::release() {
  if (!m_conn) return;
  auto pool = std::move(m_pool);
  pool->release(std::move(m_conn));
}

void PooledConnection::post(Worker::Job job) {
  if (!m_conn) xstd::panic("a job was posted to a connection that was given back");
  m_conn->worker->post(std::move(job));
}

bool PooledConnection::on_own_worker() const { return m_conn && m_conn->worker->is_current_thread(); }

namespace {

// Owns the pool while it waits for the first connection. On failure the close is awaited before
// the error is returned, so no worker is left behind.
scheduler::Task<xstd::Result<Pool>> finish_connect(Pool pool, scheduler::Task<xstd::Result<PooledConnection>> first_task) {
  auto first = co_await first_task;
  if (first.is_error()) {
    co_await pool.close();
    co_return std::move(first).error();
  }
  first->release();
  co_return pool;
}

}  // namespace

scheduler::Task<xstd::Result<Pool>> Pool::connect(ConnectOptions connect, PoolOptions options) {
  if (options.max_connections == 0) {
    return scheduler::Task<xstd::Result<Pool>>::ready(xstd::error("a connection pool needs room for at least one connection"));
  }
  auto shared = std::make_shared<internal::PoolShared>(std::move(connect), options);
  shared->start_reaper();
  Pool pool(shared);
  // Kept as its own statement: the order in which arguments are evaluated is not fixed, and the
  // pool must not be moved from before this call.
  auto first = pool.acquire();
  return finish_connect(std::move(pool), std::move(first));
}

xstd::Result<Pool> Pool::connect_blocking(ConnectOptions connect, PoolOptions options) {
  if (options.max_connections == 0) return xstd::error("a connection pool needs room for at least one connection");
  auto shared = std::make_shared<internal::PoolShared>(std::move(connect), options);
  shared->start_reaper();
  Pool pool(shared);
  auto first = pool.acquire_blocking();
  if (first.is_error()) {
    pool.close_blocking();
    return std::move(first).error();
  }
  first->release();
  return pool;
}

void Pool::acquire_with(AcquireCallback done) { m_shared->acquire(std::move(done)); }

// The request is queued by the call itself, not by the first await, so its timeout starts here.
scheduler::Task<xstd::Result<PooledConnection>> Pool::acquire() {
  auto channel = scheduler::oneshot<xstd::Result<PooledConnection>>();
  acquire_with([tx = std::move(channel.first)](xstd::Result<PooledConnection> result) mutable { tx.send(std::move(result)); });
  return internal::await_result<xstd::Result<PooledConnection>>(std::move(channel.second));
}

// Blocks the calling thread. Do not call it from a callback, which may run on the reaper: only
// that thread expires waiters and joins workers.
xstd::Result<PooledConnection> Pool::acquire_blocking() {
  auto completion = xdb::detail::make_completion<PooledConnection>();
  acquire_with([sender = std::move(completion.first)](xstd::Result<PooledConnection> result) mutable {
    sender.send(std::move(result));
  });
  return completion.second.wait();
}

void Pool::close_with(CloseCallback done) { m_shared->close(std::move(done)); }

namespace {

scheduler::Task<void> await_closed(scheduler::Receiver<scheduler::Unit> rx) { (void)co_await rx; }

}  // namespace

scheduler::Task<void> Pool::close() {
  auto channel = scheduler::oneshot<scheduler::Unit>();
  close_with([tx = std::move(channel.first)]() mutable { tx.send(scheduler::Unit {}); });
  return await_closed(std::move(channel.second));
}

// A caller that still holds a PooledConnection would wait forever here, because `size` cannot
// reach zero until it is given back.
void Pool::close_blocking() {
  auto completion = xdb::detail::make_completion<void>();
  close_with([sender = std::move(completion.first)]() mutable { sender.send(xstd::ok()); });
  (void)completion.second.wait();
}

bool Pool::is_closed() const {
  std::lock_guard lock(m_shared->mutex);
  return m_shared->closed;
}

// Includes connections being opened and buried ones not yet joined, so it can exceed the number in
// use plus num_idle().
std::size_t Pool::size() const {
  std::lock_guard lock(m_shared->mutex);
  return m_shared->size;
}

// May count entries already past their time, until the reaper or dispatch next looks at them.
std::size_t Pool::num_idle() const {
  std::lock_guard lock(m_shared->mutex);
  return m_shared->idle.size();
}

}  // namespace xdb::sqlite
