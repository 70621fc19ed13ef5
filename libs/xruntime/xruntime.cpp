/*
 * Builds the application's async runtime, keeps it as a global of the app and drains it there.
 * init moves the result of make_runtime into the app, and global_runtime and drain then reach that
 * same object, so init must come before global_runtime. The detail functions back the header's
 * templates.
 */
#include "xruntime/xruntime.h"

namespace xruntime {

AsyncRuntime make_runtime() {
  auto runtime = io_runtime::Runtime::create({.workers = 5});
  if (!runtime) xstd::panic("runtime should be initialized");
  return AsyncRuntime(std::move(runtime).value());
}

void init(loom::app::App& app) {
  AsyncRuntime runtime = make_runtime();
  // Read before the move below, which leaves `runtime` with a null pointer.
  std::size_t workers = runtime.runtime().worker_count();
  app.set_global(std::move(runtime));
  XLOG_DEBUG("xruntime", "async runtime is initialized, workers={}", workers);
}

const AsyncRuntime& global_runtime(const loom::app::App& app) { return app.global<AsyncRuntime>(); }

void drain(loom::app::App& app, std::chrono::milliseconds limit) {
  if (!app.has_global<AsyncRuntime>()) return;
  // NOTE: the runtime is shut down in place; the global itself is not
  // replaced, so it is not marked changed either.
  io_runtime::Runtime& runtime = global_runtime(app).runtime();
  const std::size_t cut_off = runtime.drain(limit);
  XLOG_DEBUG("xruntime", "async runtime is drained, cut_off={}", cut_off);
}

namespace detail {

void panic_runtime_failed() {
  xstd::panic("the async runtime failed: a task it ran for the UI was cancelled before it finished");
}

void log_released(const std::source_location& location, const std::string& text) {
  std::string_view file = location.file_name();
  // The log target is the directory: "libs/a/b.cpp" gives "libs/a", and a path without a slash
  // gives an empty target.
  std::string_view target = file.substr(0, file.rfind('/') == std::string_view::npos ? 0 : file.rfind('/'));
  if (xlog::enabled(xlog::Level::Error))
    xlog::detail::emit(xlog::Level::Error, target, location.file_name(), location.line(), text);
}

}  // namespace detail
}  // namespace xruntime
