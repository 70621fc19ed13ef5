#pragma once
// InputRate: how fast input arrives at a window. Bursts of input that
// change the window (a drag, a fast wheel) make the frame requests keep
// presenting for a while even without a change, so the compositor does not
// drop to a slow rate in the middle of the burst.

#include <cstdint>
#include <deque>

#include "loom/platform/dispatcher.h"

namespace loom::window {

struct InputRate {
  std::deque<platform::Instant> timestamps;
  platform::Duration window { std::chrono::milliseconds(100) };
  platform::Instant sustain_until {};
  platform::Duration sustain { std::chrono::seconds(1) };
  std::uint32_t threshold { 60 };  // inputs per second

  // One input that left the window dirty, at `now`.
  void record(platform::Instant now);
  bool is_high_rate(platform::Instant now) const { return now < sustain_until; }
};

}  // namespace loom::window
