#pragma once
// The part of a runtime that outlives it: what the executor and queued work
// reach. Internal to the runtime and the libraries that bind I/O to it.

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include "io-runtime/runtime.h"

namespace io_runtime {

struct Runtime::Shared {
  using Guard = asio::executor_work_guard<asio::io_context::executor_type>;

  void close();
  void post(Job job);
  void post_after(std::chrono::nanoseconds delay, Job job);
  void post_blocking(Job job);

  std::mutex mutex;
  bool closed { false };
  asio::io_context* io { nullptr };
  std::unique_ptr<asio::io_context> blocking;
  std::optional<Guard> io_guard;
  std::optional<Guard> blocking_guard;
};

}  // namespace io_runtime
