#pragma once
// The transitions a motion value moves under: a damped spring, a timed
// tween with easing, keyframes, or inertia with optional bounds. Times are
// seconds, values 32-bit floats.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "loom/components/animable_element.h"

namespace headless::components::motion {

using Easing = loom::components::Easing;

// Two animated values count as equal when they differ by less than this.
inline constexpr float kEps = 1.1920929e-7f;
inline bool nearly_equal(float a, float b) { return a - b < kEps && b - a < kEps; }

struct Spring {
  float stiffness { 100 };
  float damping { 10 };
  float mass { 1 };
  float rest_delta { 0.01f };
  float rest_speed { 0.01f };
};

struct Tween {
  Easing easing;
  float duration { 0.3f };
  float delay { 0 };
  // Extra cycles after the first.
  std::uint32_t repeat { 0 };
  float repeat_delay { 0 };
  // Every odd cycle runs backwards.
  bool alternate { false };
};

struct Keyframes {
  std::vector<float> values;
  // Used only with one entry per value; clamped to [0, 1].
  std::vector<float> offsets;
  // One per segment; missing ones are linear.
  std::vector<Easing> easings;
  float duration { 0.3f };
  std::uint32_t repeat { 0 };
  float repeat_delay { 0 };
  bool alternate { false };
};

struct Inertia {
  std::optional<float> min;
  std::optional<float> max;
  float power { 0.8f };
  float time_constant { 0.7f };
  float bounce_stiffness { 500 };
  float bounce_damping { 10 };
  float rest_delta { 0.5f };
};

using MotionTransition = std::variant<Spring, Tween, Keyframes, Inertia>;
using Transition = MotionTransition;

// 2t² below t = 0.5, else 1 − (2 − 2t)²/2: one shared curve.
const Easing& ease_in_out_quad();
float ease_in_out_quad_at(float t);
// A tween of `seconds` with the quadratic ease-in-out curve.
Tween ease_in_out_tween(float seconds);

}  // namespace headless::components::motion
