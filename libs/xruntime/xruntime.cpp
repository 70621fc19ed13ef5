#include "xruntime/xruntime.h"

namespace xruntime {

AsyncRuntime init() {
  auto runtime = Runtime::create({.workers = 5});
  if (!runtime) xstd::panic("runtime should be initialized");
  XLOG_DEBUG("xruntime", "async runtime is initialized, workers={}", runtime.value()->worker_count());
  return AsyncRuntime(std::move(runtime).value());
}

namespace detail {

void panic_runtime_failed() {
  xstd::panic("the async runtime failed: a task it ran for the UI was cancelled before it finished");
}

void log_released(const std::source_location& location, const std::string& text) {
  std::string_view file = location.file_name();
  std::string_view target = file.substr(0, file.rfind('/') == std::string_view::npos ? 0 : file.rfind('/'));
  if (xlog::enabled(xlog::Level::Error))
    xlog::detail::emit(xlog::Level::Error, target, location.file_name(), location.line(), text);
}

}  // namespace detail
}  // namespace xruntime
