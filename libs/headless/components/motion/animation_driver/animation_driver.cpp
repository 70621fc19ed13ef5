/*
 * Moves a value over time with a driver for springs, tweens or inertia, and hands keyframes to a
 * driver of their own. make_driver picks one from the transition, and the caller then ticks it
 * with the current time until a sample reports that it is done. Spring and inertia carry velocity
 * from tick to tick and integrate the time since the last one, split by sub_steps. The tween keeps
 * only its start time and asks cycle_timing where it stands, so skipped frames do not change its
 * later values.
 */
#include "headless/components/motion/animation_driver/animation_driver.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "headless/components/motion/animation_driver/keyframes_driver.h"
#include "xstd/panic.h"

namespace headless::components::motion {

namespace {
// NOTE: frames closer than this integrate in one step, as they always did.
constexpr float kSingleStepGap = 1.0f / 30.0f;
constexpr float kSubStep = 1.0f / 60.0f;
// A longer stall is integrated as this long: a spring or a fling has long
// come to rest by then, and the step count stays bounded.
constexpr float kMaxGap = 10.0f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A damped spring pulled towards the target. It starts out done if both the speed and the distance
// are already within the rest limits.
class SpringDriver final : public AnimationDriver {
 public:
  SpringDriver(const Spring& spring, float from, float to, float v_start, Instant now)
      : m_spring(spring), m_from(from), m_to(to), m_last_tick(now) {
    if (std::fabs(v_start) <= spring.rest_speed && spring.rest_delta >= std::fabs(to - from)) {
      m_done = true;
      m_position = to;
    } else {
      m_position = from;
      m_velocity = v_start;
    }
  }

  // Integration starts from the position the caller passes in, not from the stored one, so a value
  // changed between ticks is picked up. Only the velocity carries over.
  MotionSample tick(Instant now, float x) override {
    if (m_done) return {m_to, 0, 1, true};
    const float dt = seconds_between(m_last_tick, now);
    // A repeated or earlier time leaves the state as it is and only reports it. Equal ends count
    // as full progress, which avoids a division by zero.
    if (dt <= 0) {
      const float progress =
          std::fabs(m_to - m_from) <= kEps ? 1.0f : std::min(std::fabs((x - m_from) / (m_to - m_from)), 1.0f);
      return {m_position, m_velocity, progress, false};
    }
    const SubSteps steps = sub_steps(dt);
    for (std::uint32_t i = 0; i < steps.count; ++i) {
      const float h = steps.step;
      // The new velocity is used for the position in the same step, which keeps a spring steadier
      // than using the old one. With stiffness 100, damping 10, mass 1, x 0, target 1, no speed
      // and a step of 0.01, the acceleration is 100, the velocity becomes 1 and x becomes 0.01.
      const float a = (-m_spring.damping * m_velocity - (x - m_to) * m_spring.stiffness) / std::max(m_spring.mass, kEps);
      m_velocity = m_velocity + a * h;
      m_position = x + m_velocity * h;
      x = m_position;
      // Both limits must hold: a spring racing through its target is close to it but not at rest.
      // Once at rest it snaps to the exact target.
      if (m_spring.rest_delta >= std::fabs(m_to - m_position) && m_spring.rest_speed >= std::fabs(m_velocity)) {
        m_position = m_to;
        m_velocity = 0;
        m_done = true;
        break;
      }
    }
    m_last_tick = now;
    // Measured from the distance still left, so overshoot lowers it: going from 0 to 10, a
    // position of 12 gives 0.8.
    const float progress = std::fabs(m_to - m_from) <= kEps
                               ? 1.0f
                               : std::min(std::max(1.0f - std::fabs((m_to - m_position) / (m_to - m_from)), 0.0f), 1.0f);
    return {m_position, m_velocity, progress, m_done};
  }
  void finish() override {
    m_position = m_to;
    m_velocity = 0;
    m_done = true;
  }
  bool is_done() const override { return m_done; }
  float target_value() const override { return m_to; }

 private:
  Spring m_spring;
  float m_from;
  float m_to;
  float m_position { 0 };
  float m_velocity { 0 };
  bool m_done { false };
  Instant m_last_tick;
};

class TweenDriver final : public AnimationDriver {
 public:
  TweenDriver(Tween tween, float from, float to, Instant now)
      : m_tween(std::move(tween)), m_from(from), m_to(to), m_start(now) {
    m_done = m_tween.repeat == 0 && m_tween.duration <= 0 && m_tween.delay <= 0;
  }

  MotionSample tick(Instant now, float) override {
    if (m_done) return {m_to, 0, 1, true};
    const float d = std::max(m_tween.duration, 0.0f);
    const CycleTiming timing = cycle_timing(
        {m_tween.duration, m_tween.delay, m_tween.repeat, m_tween.repeat_delay, m_tween.alternate, true},
        seconds_between(m_start, now));
    const float progress = timing.progress;
    const float eased = m_tween.easing(clamp01(progress));
    float velocity = 0;
    if (!timing.finished && d > 0) {
      // Half the width of the window over which the easing's slope is measured, as a share of the
      // duration. A 0.2 s tween uses 0.001 s, which is 0.005 of its progress. Near 0 and 1 the
      // window is cut off, so the slope is divided by its real width.
      const float h = std::max(std::min(0.25f * d, 0.001f), 0.0001f) / d;
      const float lo = clamp01(progress - h);
      const float hi = clamp01(progress + h);
      velocity = (m_tween.easing(hi) - m_tween.easing(lo)) / std::max(hi - lo, kEps) * (m_to - m_from) / d;
    }
    const float value = timing.finished ? m_to : m_from + eased * (m_to - m_from);
    m_done = timing.finished;
    return {value, velocity, progress, m_done};
  }
  // The flag is enough, because tick returns the target once it is set.
  void finish() override { m_done = true; }
  bool is_done() const override { return m_done; }
  float target_value() const override { return m_to; }

 private:
  Tween m_tween;
  float m_from;
  float m_to;
  Instant m_start;
  bool m_done { false };
};

// A fling that slows down freely and, on crossing a bound, turns into a spring anchored there. It
// is given no target: its end is a projection until the motion comes to rest, and then the place
// where it stopped.
class InertiaDriver final : public AnimationDriver {
 public:
  InertiaDriver(const Inertia& inertia, float from, float v_start, Instant now)
      : m_inertia(inertia), m_from(from), m_last_tick(now) {
    // From 100 at speed 500 with power 0.8 the projected end is 500; a maximum of 300 pulls it
    // back to 300.
    float projected = from + std::max(inertia.power, 0.0f) * v_start;
    if (inertia.min && inertia.max) {
      // Written as a negation so that a NaN bound panics too; std::clamp needs ordered bounds.
      if (!(*inertia.min <= *inertia.max)) xstd::panic("inertia bounds must have min <= max");
      projected = std::clamp(projected, *inertia.min, *inertia.max);
    } else if (inertia.min) {
      projected = std::max(projected, *inertia.min);
    } else if (inertia.max) {
      projected = std::min(projected, *inertia.max);
    }
    // rest_delta serves as the limit for speed as well as for distance.
    if (inertia.rest_delta >= std::fabs(v_start) && inertia.rest_delta >= std::fabs(projected - from)) {
      m_phase = Phase::Done;
      m_end = from;
    } else {
      m_phase = Phase::Coasting;
      m_end = projected;
      m_position = from;
      m_velocity = v_start;
    }
  }

  MotionSample tick(Instant now, float) override {
    if (m_phase == Phase::Done) return {m_end, 0, 1, true};
    const float dt = seconds_between(m_last_tick, now);
    if (dt <= 0) return {m_position, m_velocity, progress(), false};
    m_last_tick = now;
    const SubSteps steps = sub_steps(dt);
    for (std::uint32_t i = 0; i < steps.count; ++i) {
      const float h = steps.step;
      if (m_phase == Phase::Coasting) {
        // Exponential decay gives the same velocity however the time is split. With a time
        // constant of 0.3 s, a step of 1/60 s keeps about 94.6 % of it. The floor avoids a
        // division by zero.
        m_velocity = m_velocity * std::exp(-h / std::max(m_inertia.time_constant, 0.0001f));
        m_position = m_position + h * m_velocity;
        // The position is pinned to the bound but the velocity is kept, so the next steps carry it
        // past the bound and the spring brings it back.
        if (m_inertia.min && m_position < *m_inertia.min) {
          m_position = *m_inertia.min;
          m_phase = Phase::Bouncing;
          m_anchor = *m_inertia.min;
        } else if (m_inertia.max && m_position > *m_inertia.max) {
          m_position = *m_inertia.max;
          m_phase = Phase::Bouncing;
          m_anchor = *m_inertia.max;
        } else if (m_inertia.rest_delta >= std::fabs(m_velocity)) {
          m_velocity = 0;
          m_phase = Phase::Done;
          m_end = m_position;
          return {m_end, 0, 1, true};
        }
      } else {
        m_velocity = m_velocity + h * (-m_inertia.bounce_damping * m_velocity -
                                       (m_position - m_anchor) * m_inertia.bounce_stiffness);
        m_position = m_position + h * m_velocity;
        if (m_inertia.rest_delta >= std::fabs(m_velocity) && m_inertia.rest_delta >= std::fabs(m_position - m_anchor)) {
          m_position = m_anchor;
          m_velocity = 0;
          m_phase = Phase::Done;
          m_end = m_anchor;
          return {m_end, 0, 1, true};
        }
      }
    }
    return {m_position, m_velocity, progress(), false};
  }
  // Jumps to the projected end, already held within the bounds, if the fling is still moving.
  void finish() override {
    m_velocity = 0;
    m_position = m_end;
    m_phase = Phase::Done;
  }
  bool is_done() const override { return m_phase == Phase::Done; }
  float target_value() const override { return m_end; }

 private:
  enum class Phase : std::uint8_t { Coasting, Bouncing, Done };
  float progress() const {
    return std::fabs(m_end - m_from) <= kEps ? 1.0f : std::min(std::fabs((m_position - m_from) / (m_end - m_from)), 1.0f);
  }

  Inertia m_inertia;
  float m_from;
  float m_position { 0 };
  float m_velocity { 0 };
  float m_end { 0 };
  float m_anchor { 0 };
  Phase m_phase { Phase::Coasting };
  Instant m_last_tick;
};
}  // namespace

// A clock that stands still or runs backwards gives 0, so callers never see a negative span.
float seconds_between(Instant from, Instant to) {
  if (to <= from) return 0;
  return std::chrono::duration<float>(to - from).count();
}

// The negated test sends NaN to 0 along with zero and negative values. 4294967040 is the largest
// float below 2^32; converting anything above it to 32 bits would be undefined, so it saturates.
std::uint32_t saturating_cycle_count(float cycles) {
  if (!(cycles > 0)) return 0;
  if (cycles > 4294967040.0f) return 4294967295u;
  return static_cast<std::uint32_t>(cycles);
}

// repeat counts the extra passes, and no pause follows the last one. With duration 1, repeat 2,
// pause 0.5 and alternate, the total is 2 * 0.5 + 3 * 1 = 4. At t 1.8 the pass is 1 and its local
// time 0.3, and running backwards gives progress 0.7.
CycleTiming cycle_timing(const CycleParams& p, float t) {
  const float d = std::max(p.duration, 0.0f);
  const float rd = std::max(p.repeat_delay, 0.0f);
  if (d <= 0) return {1, true};
  // Only tweens take the start delay into account here; for other callers p.delay has no effect.
  if (p.tween) {
    const float delay = std::max(p.delay, 0.0f);
    if (delay > t) return {0, false};
    t = t - delay;
  }
  const float repeat = static_cast<float>(p.repeat);
  const float total = repeat * (p.tween ? p.repeat_delay : rd) + (repeat + 1.0f) * d;
  if (t >= total) return {p.alternate && p.repeat % 2 == 1 ? 0.0f : 1.0f, true};
  const std::uint32_t k = saturating_cycle_count(std::floor(t / (d + rd)));
  const float local = t - static_cast<float>(k) * (d + rd);
  const bool backwards = p.alternate && k % 2 == 1;
  // Inside the pause the value holds where the pass ended: at t 1.2 in the example above, progress
  // stays 1.
  if (local >= d) return {backwards ? 0.0f : 1.0f, false};
  float progress = clamp01(local / d);
  if (backwards) progress = 1.0f - progress;
  return {progress, false};
}

// A gap of 0.04 s becomes 3 steps of about 0.0133 s, since rounding the count up keeps each step
// near or below kSubStep. A 60 s stall is cut to 10 s, about 600 steps.
SubSteps sub_steps(float dt) {
  if (dt <= kSingleStepGap) return {1, dt};
  const float span = std::min(dt, kMaxGap);
  const auto count = static_cast<std::uint32_t>(std::ceil(span / kSubStep));
  return {count, span / static_cast<float>(count)};
}

// Tweens and keyframes ignore the starting velocity, and inertia ignores the target. The last
// branch takes whatever type is left, so a new kind of transition needs a branch of its own before
// it.
std::unique_ptr<AnimationDriver> make_driver(const MotionTransition& transition, float from, float to, float v_start,
                                             Instant now) {
  return std::visit(
      [&](const auto& t) -> std::unique_ptr<AnimationDriver> {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, Spring>) {
          return std::make_unique<SpringDriver>(t, from, to, v_start, now);
        } else if constexpr (std::is_same_v<T, Tween>) {
          return std::make_unique<TweenDriver>(t, from, to, now);
        } else if constexpr (std::is_same_v<T, Keyframes>) {
          return make_keyframes_driver(t, from, to, now);
        } else {
          return std::make_unique<InertiaDriver>(t, from, v_start, now);
        }
      },
      transition);
}

}  // namespace headless::components::motion
