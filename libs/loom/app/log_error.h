#pragma once
// Failures that only need to reach the log: a background read, a settings
// write, a refresh that stopped. The record carries the caller's file (as
// its target) and line.
//
//   ok_or_log_error(config.save());                          // logged and dropped
//   task_detach_and_log_err(app, load_previews(weak, state)); // logged when the task fails

#include <optional>
#include <source_location>
#include <string>
#include <type_traits>
#include <utility>

#include "loom/app/app.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace loom::app {

// Logs the error's display text at ERROR level under the caller's file and line.
void log_error_with_location(const xstd::Error& error,
                             std::source_location location = std::source_location::current());

// The value, or none after logging the error.
template <class T>
std::optional<T> ok_or_log_error(xstd::Result<T> result,
                                 std::source_location location = std::source_location::current()) {
  if (result.is_error()) {
    log_error_with_location(result.error(), location);
    return std::nullopt;
  }
  return std::move(result).value();
}
inline bool ok_or_log_error(xstd::Result<void> result, std::source_location location = std::source_location::current()) {
  if (result.is_error()) {
    log_error_with_location(result.error(), location);
    return false;
  }
  return true;
}

namespace detail {
template <class T>
scheduler::Task<void> await_and_log(scheduler::Task<xstd::Result<T>> task, std::source_location location) {
  auto result = co_await task;
  if (result.is_error()) log_error_with_location(result.error(), location);
}
}  // namespace detail

// Awaits the task in a detached main-thread task; an error result is logged.
template <class T>
void task_detach_and_log_err(App& app, scheduler::Task<xstd::Result<T>> task,
                             std::source_location location = std::source_location::current()) {
  app.foreground_executor().spawn(detail::await_and_log<T>(std::move(task), location), location).detach();
}

}  // namespace loom::app
