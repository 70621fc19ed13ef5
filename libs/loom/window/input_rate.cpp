/*
 * Keeps the recent input times and extends the sustain period whenever enough of them fall within
 * the window.
 */
#include "loom/window/input_rate.h"

namespace loom::window {

void InputRate::record(platform::Instant now) {
  timestamps.push_back(now);
  // A timestamp exactly one window old stays.
  while (!timestamps.empty() && now - timestamps.front() > window) timestamps.pop_front();
  const auto window_ms = std::chrono::duration_cast<std::chrono::milliseconds>(window).count();
  // With the defaults 60 * 100 / 1000 gives 6 inputs; the division rounds down.
  const auto needed = static_cast<std::size_t>(threshold) * static_cast<std::size_t>(window_ms) / 1000;
  if (timestamps.size() >= needed) sustain_until = now + sustain;
}

}  // namespace loom::window
