#pragma once
// The retry rule of device recovery: up to five attempts, with a pause of
// 100 + 10 × (n − 1) ms before attempt n (n = 2 to 5). The last attempt's
// error is the one reported.

#include <chrono>
#include <functional>
#include <string>

#include "xstd/result.h"

namespace loom_linux::platform {

inline constexpr int kRecoveryAttempts = 5;

using SleepFor = std::function<void(std::chrono::milliseconds)>;

// The pause before attempt n (1-based); none before the first.
constexpr std::chrono::milliseconds recovery_pause(int attempt) {
  return attempt <= 1 ? std::chrono::milliseconds(0) : std::chrono::milliseconds(100 + 10 * (attempt - 1));
}

template <typename T>
xstd::Result<T> retry_recovery(const std::function<xstd::Result<T>()>& attempt, const SleepFor& sleep,
                               const std::string& context) {
  std::optional<xstd::Error> last;
  for (int n = 1; n <= kRecoveryAttempts; ++n) {
    if (n > 1) sleep(recovery_pause(n));
    auto result = attempt();
    if (result) return result;
    last = std::move(result).error().with_context(context);
  }
  return xstd::Result<T>(std::move(*last));
}

// The stop after five failed attempts: "Device lost: " and the error.
[[noreturn]] void stop_after_failed_recovery(xstd::Error error);

}  // namespace loom_linux::platform
