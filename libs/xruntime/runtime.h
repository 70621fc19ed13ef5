#pragma once
// Runtime: a multi-threaded asynchronous I/O runtime. A fixed set of worker
// threads runs one Asio I/O context (sockets, timers, queued work); a
// separate pool runs blocking calls. Code running on a worker or a blocking
// thread finds its runtime through `Runtime::current()`.
//
//   auto runtime = TRY(Runtime::create({.workers = 5}));
//   runtime->post([] { ... });                    // on a worker
//   runtime->post_blocking([] { read_file(); });   // on the blocking pool
//
// Destroying the runtime stops its threads; work still queued is dropped
// without running.

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "xruntime/job.h"
#include "xstd/result.h"

namespace asio {
class io_context;
}

namespace xruntime {

struct RuntimeOptions {
  std::size_t workers { 5 };
  std::size_t blocking_threads { 16 };
  // Thread names: `name` and "-worker" or "-blocking", cut to 15 bytes.
  std::string name { "xruntime" };
};

class Runtime {
 public:
  static xstd::Result<std::unique_ptr<Runtime>> create(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime whose worker or blocking thread is running the caller.
  static Runtime* current();

  std::size_t worker_count() const { return m_workers.size(); }
  // The I/O context that the workers run; for I/O objects bound to them.
  asio::io_context& io_context() { return *m_io; }

  // Queues a job on the workers, or drops it once the runtime is stopping.
  void post(Job job);
  // Queues a job on the blocking pool, or drops it once the runtime is stopping.
  void post_blocking(Job job);

  struct Shared;

 private:
  explicit Runtime(RuntimeOptions options);

  RuntimeOptions m_options;
  std::unique_ptr<asio::io_context> m_io;
  std::shared_ptr<Shared> m_shared;
  std::vector<std::thread> m_workers;
  std::vector<std::thread> m_blocking;
};

}  // namespace xruntime
