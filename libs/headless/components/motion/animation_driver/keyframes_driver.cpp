/*
 * Plays a list of values as a timed animation. The constructor turns the keyframes into two lists
 * of equal length, values and offsets; tick asks cycle_timing for the progress, finds the segment
 * holding it and eases between that segment's ends. Time is measured from the start instant rather
 * than added up per tick, so a skipped frame does not shift the curve. Once done, by time or
 * through finish, it keeps answering with the last value at zero velocity.
 */
#include "headless/components/motion/animation_driver/keyframes_driver.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace headless::components::motion {

namespace {
float clamp_offset(float v) { return std::clamp(v, 0.0f, 1.0f); }

class KeyframesDriver final : public AnimationDriver {
 public:
  KeyframesDriver(const Keyframes& keyframes, float from, float to, Instant now)
      : m_timing(keyframes), m_start(now) {
    // The copied lists are dropped because tick reads the normalised ones in m_values and
    // m_offsets.
    m_timing.values.clear();
    m_timing.offsets.clear();
    if (keyframes.values.empty()) {
      m_values = {from, to};
    } else if (keyframes.values.size() == 1) {
      m_values = {from, keyframes.values[0]};
    } else {
      m_values = keyframes.values;
    }
    m_end = m_values.back();
    const std::size_t n = m_values.size();
    if (keyframes.offsets.size() == n) {
      m_offsets.reserve(n);
      for (float o : keyframes.offsets) m_offsets.push_back(clamp_offset(o));
    } else {
      // Without one offset per value the values are spread evenly as i / (n - 1): five values sit
      // at 0, 0.25, 0.5, 0.75 and 1.
      m_offsets.reserve(n);
      for (std::size_t i = 0; i < n; ++i) {
        m_offsets.push_back(n == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1));
      }
    }
    // With no duration, pause or repeat there is nothing to play, so the first tick already
    // returns the end value.
    m_done = keyframes.duration <= 0 && keyframes.repeat_delay <= 0 && keyframes.repeat == 0;
  }

  MotionSample tick(Instant now, float) override {
    if (m_done) return {m_end, 0, 1, true};
    const float d = std::max(m_timing.duration, 0.0f);
    const CycleTiming timing =
        cycle_timing({m_timing.duration, 0, m_timing.repeat, m_timing.repeat_delay, m_timing.alternate, false},
                     seconds_between(m_start, now));
    const std::size_t n = m_values.size();
    float value = m_end;
    float velocity = 0;
    if (n == 1) {
      value = m_values[0];
    } else if (n >= 2) {
      const float p = clamp_offset(timing.progress);
      // Segments are half-open, so a progress of 1 matches none when the last offset is 1;
      // starting from the last segment covers it.
      std::size_t i = n - 2;
      for (std::size_t j = 0; j + 1 < n; ++j) {
        if (m_offsets[j] <= p && p < m_offsets[j + 1]) {
          i = j;
          break;
        }
      }
      const float o0 = m_offsets[i];
      const float o1 = m_offsets[i + 1];
      // Offsets 0.5 and 1 with p = 0.75 give 0.5. Two equal offsets give 1, the segment's end,
      // instead of a division by zero.
      const float local = o0 < o1 ? (p - o0) / (o1 - o0) : 1.0f;
      const Easing* easing = i < m_timing.easings.size() ? &m_timing.easings[i] : nullptr;
      const float eased = easing ? (*easing)(local) : local;
      value = m_values[i] + eased * (m_values[i + 1] - m_values[i]);
      if (d > 0) {
        // The slope is a central difference of the eased curve, one-sided at the ends because of
        // the clamp. Dividing by the segment's length in seconds makes it per second: 0 to 100,
        // linear, over half of a 2 s cycle gives 100.
        const float hi = clamp_offset(local + 0.001f);
        const float lo = clamp_offset(local - 0.001f);
        const float hi_eased = easing ? (*easing)(hi) : hi;
        const float lo_eased = easing ? (*easing)(lo) : lo;
        velocity = (m_values[i + 1] - m_values[i]) * ((hi_eased - lo_eased) / std::max(hi - lo, kEps)) /
                   std::max(d * std::max(o1 - o0, kEps), kEps);
      }
    }
    m_done = timing.finished;
    if (m_done) return {m_end, 0, timing.progress, true};
    return {value, velocity, timing.progress, false};
  }
  void finish() override { m_done = true; }
  bool is_done() const override { return m_done; }
  float target_value() const override { return m_end; }

 private:
  Keyframes m_timing;  // duration, repeats and easings; values and offsets live below
  std::vector<float> m_values;
  std::vector<float> m_offsets;
  float m_end { 0 };
  Instant m_start;
  bool m_done { false };
};
}  // namespace

std::unique_ptr<AnimationDriver> make_keyframes_driver(const Keyframes& keyframes, float from, float to, Instant now) {
  return std::make_unique<KeyframesDriver>(keyframes, from, to, now);
}

}  // namespace headless::components::motion
