#pragma once
// Animation drivers: one running animation of a motion value, built from
// its transition when the target changes, asked for a sample once a frame.
//
//   auto driver = make_driver(transition, from, to, velocity, now);
//   MotionSample s = driver->tick(now + 16ms, from);
//
// The spring and the inertia integrate the time since their last tick; a
// gap longer than 1/30 s (a stalled or hidden window) is integrated in
// steps of at most 1/60 s, so a long stall cannot make them diverge, while
// frames at 30 Hz and faster take exactly one step.

#include <cstdint>
#include <memory>

#include "headless/components/motion/transition.h"
#include "loom/platform/dispatcher.h"

namespace headless::components::motion {

using Instant = loom::platform::Instant;

struct MotionSample {
  float value { 0 };
  float velocity { 0 };  // per second
  float progress { 0 };  // 0..1
  bool done { false };
};

class AnimationDriver {
 public:
  virtual ~AnimationDriver() = default;
  // `current` is the motion value's current value.
  virtual MotionSample tick(Instant now, float current) = 0;
  virtual void finish() = 0;
  virtual bool is_done() const = 0;
  virtual float target_value() const = 0;
};

// Seconds from `from` to `to`; 0 when the clock went backwards.
float seconds_between(Instant from, Instant to);

// The shared timing of tweens and keyframes `t` seconds after the start.
struct CycleTiming {
  float progress { 0 };
  bool finished { false };
};
struct CycleParams {
  float duration { 0 };
  float delay { 0 };  // tweens only
  std::uint32_t repeat { 0 };
  float repeat_delay { 0 };
  bool alternate { false };
  bool tween { true };
};
CycleTiming cycle_timing(const CycleParams& params, float t);
// A float count of cycles as an unsigned 32-bit number: 0 for negatives
// and NaN, the largest value above 4294967040.
std::uint32_t saturating_cycle_count(float cycles);

// The driver of `transition` from `from` towards `to`, starting now with
// velocity `v_start`. Stops the program for an inertia whose min is above
// its max.
std::unique_ptr<AnimationDriver> make_driver(const MotionTransition& transition, float from, float to, float v_start,
                                             Instant now);

// A gap of `dt` seconds as the sub-steps the integrating drivers take.
struct SubSteps {
  std::uint32_t count { 1 };
  float step { 0 };
};
SubSteps sub_steps(float dt);

}  // namespace headless::components::motion
