#pragma once
// Worker: one database connection with its own thread. The thread opens the
// connection, then runs posted jobs in order, each with the connection; the
// connection is only ever touched by that thread. Destroying the worker lets
// the queued jobs finish, closes the connection on the thread and joins it.
//
//   auto worker = Worker::start(options, [](xstd::Result<void> opened) { ... });
//   worker->post([](Connection& conn) { (void)conn.ping(); });

#include <memory>
#include <thread>

#include "xstd/unique_function.h"
#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace xdb::sqlite {

class Worker {
 public:
  using Job = xstd::UniqueFunction<void(Connection&)>;
  using OpenCallback = xstd::UniqueFunction<void(xstd::Result<void>)>;

  // Starts the thread; `on_open` is called on it once the connection is open
  // or has failed to open. Jobs posted to a worker whose connection failed to
  // open are dropped without running.
  static std::unique_ptr<Worker> start(ConnectOptions options, OpenCallback on_open);

  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker();

  void post(Job job);
  // True on the worker's own thread.
  bool is_current_thread() const;

 private:
  struct State;
  explicit Worker(std::shared_ptr<State> state);

  std::shared_ptr<State> m_state;
  std::thread m_thread;
};

}  // namespace xdb::sqlite
