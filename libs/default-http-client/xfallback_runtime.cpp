/*
 * Hands out one process-wide runtime, made by whichever call comes first, and counts its making.
 */
#include "default-http-client/xfallback_runtime.h"

#include <atomic>
#include <mutex>

#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace default_http_client {
namespace {

std::atomic<std::size_t> g_creations { 0 };

}  // namespace

io_runtime::Runtime& fallback_runtime() {
  static std::once_flag once;
  // Never destroyed: requests may still be running when the process exits.
  static io_runtime::Runtime* runtime = nullptr;
  // Concurrent first callers wait here until the pointer is set, so the dereference below never
  // sees null. A failed creation stops the program instead of leaving callers without a runtime.
  std::call_once(once, [] {
    XLOG_DEBUG("default_http_client", "no async runtime is current, creating one for the HTTP client");
    auto made = io_runtime::Runtime::create({.workers = 1, .blocking_threads = 1, .name = "http-fallback"});
    if (!made) xstd::panic("Empty request runtime error");
    runtime = std::move(made).value().release();
    g_creations.fetch_add(1);
  });
  return *runtime;
}

std::size_t fallback_runtime_creations() { return g_creations.load(); }

}  // namespace default_http_client
