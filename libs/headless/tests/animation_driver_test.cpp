/*
 * Checks the motion drivers against numbers worked out by hand or by a second calculation inside
 * the test. make_driver takes the motion, the start value, the target, the start velocity and the
 * start time; each tick then gets the present time and the current value and returns a sample.
 * Time is an argument, so no test has to wait. The frame loops for springs and inertia feed each
 * sample's value into the next tick, as a caller drawing frames would.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "headless/components/motion/animation_driver/animation_driver.h"

namespace headless::components::motion {
namespace {

using namespace std::chrono_literals;
const Instant t0 = Instant {} + std::chrono::hours(1);

Instant at(std::chrono::nanoseconds offset) { return t0 + offset; }

TEST(CycleTiming, FollowsDelayRepeatsAndAlternation) {
  struct Case {
    CycleParams params;
    float t;
    float progress;
    bool finished;
  };
  // With a duration of 1 and a repeat delay of 0.5 a cycle starts every 1.5 s, so t = 1.75 is 0.25
  // into the second one. In the last two rows the delay is -2: the raw total is 2 × 1 - 2 = 0, so
  // t = 0.5 is already past the end, while with the last flag false the first cycle is still
  // running.
  const Case cases[] = {
      {{0.0f, 0, 0, 0, false, true}, 0.5f, 1, true},     // no duration
      {{1.0f, 0.5f, 0, 0, false, true}, 0.25f, 0, false},  // in the delay
      {{1.0f, 0.5f, 0, 0, false, true}, 1.0f, 0.5f, false},
      {{1.0f, 0, 0, 0, false, true}, 1.0f, 1, true},
      {{1.0f, 0, 1, 0, true, true}, 1.25f, 0.75f, false},  // the second cycle runs back
      {{1.0f, 0, 1, 0, true, true}, 2.0f, 0, true},        // odd repeats end at 0
      {{1.0f, 0, 2, 0, true, true}, 3.0f, 1, true},
      {{1.0f, 0, 1, 0.5f, false, true}, 1.25f, 1, false},  // inside the repeat delay
      {{1.0f, 0, 1, 0.5f, true, false}, 1.25f, 1, false},  // the delay after cycle 0 keeps 1
      {{1.0f, 0, 1, 0.5f, false, true}, 1.75f, 0.25f, false},
      {{1.0f, 0, 1, -2.0f, false, true}, 0.5f, 1, true},   // a tween's total takes the raw delay
      {{1.0f, 0, 1, -2.0f, false, false}, 0.5f, 0.5f, false},
  };
  for (const auto& c : cases) {
    const CycleTiming timing = cycle_timing(c.params, c.t);
    EXPECT_FLOAT_EQ(timing.progress, c.progress) << "t=" << c.t;
    EXPECT_EQ(timing.finished, c.finished) << "t=" << c.t;
  }
}

// 4294967040 is 2^32 - 256, the largest float below 2^32, and must come through unchanged. 5e9
// does not fit 32 bits and stops at 2^32 - 1; fractions are cut off, and NaN and negatives count
// as 0.
TEST(CycleTiming, CycleCountsSaturate) {
  EXPECT_EQ(saturating_cycle_count(-3.0f), 0u);
  EXPECT_EQ(saturating_cycle_count(std::numeric_limits<float>::quiet_NaN()), 0u);
  EXPECT_EQ(saturating_cycle_count(7.9f), 7u);
  EXPECT_EQ(saturating_cycle_count(4294967040.0f), 4294967040u);
  EXPECT_EQ(saturating_cycle_count(5e9f), 4294967295u);
}

TEST(TweenDriver, SamplesFollowTheEasingAndEndOnTheTarget) {
  auto driver = make_driver(ease_in_out_tween(0.31f), 0, 100, 0, t0);
  for (int k = 1; k <= 16; ++k) {
    const MotionSample s = driver->tick(at(k * 20ms), 0);
    const double t = k * 0.02 / 0.31;
    const double eased = t < 0.5 ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
    // Frame 15 falls at 300 ms, before the 310 ms end, and frame 16 at 320 ms, after it. Only that
    // last sample is done, and it must equal the target exactly.
    if (k < 16) {
      EXPECT_FALSE(s.done) << k;
      EXPECT_NEAR(s.value, 100 * eased, 1e-3) << k;
      // The slope is per unit of normalised time; the distance 100 over the duration 0.31 turns it
      // into units per second.
      const double slope = t < 0.5 ? 4 * t : 2 * (2 - 2 * t);  // d(eased)/dt
      EXPECT_NEAR(s.velocity, slope * 100 / 0.31, 1.0) << k;
    } else {
      EXPECT_TRUE(s.done);
      EXPECT_EQ(s.value, 100);
      EXPECT_EQ(s.velocity, 0);
    }
  }
}

TEST(TweenDriver, AZeroDurationTweenStartsDoneAndADelayHoldsTheStart) {
  Tween instant;
  instant.duration = 0;
  auto done = make_driver(instant, 3, 9, 0, t0);
  EXPECT_TRUE(done->is_done());
  EXPECT_EQ(done->tick(t0, 3).value, 9);

  Tween delayed;
  delayed.duration = 1;
  delayed.delay = 0.5f;
  auto driver = make_driver(delayed, 0, 10, 0, t0);
  EXPECT_EQ(driver->tick(at(250ms), 0).value, 0);
  // 1000 ms is the 0.5 s delay plus half of the one-second run.
  EXPECT_NEAR(driver->tick(at(1000ms), 0).value, 5, 1e-5);
}

TEST(TweenDriver, AlternatingWithAnOddRepeatReportsProgressZeroAtTheEnd) {
  Tween tween;
  tween.duration = 0.1f;
  tween.repeat = 1;
  tween.alternate = true;
  auto driver = make_driver(tween, 0, 10, 0, t0);
  EXPECT_NEAR(driver->tick(at(150ms), 0).value, 5, 1e-4);  // half way back
  // At the end the two fields part: progress is 0, where the backward cycle finishes, but value is
  // the target 10. A value worked out from the progress would be 0.
  const MotionSample end = driver->tick(at(200ms), 0);
  EXPECT_TRUE(end.done);
  EXPECT_EQ(end.progress, 0);
  EXPECT_EQ(end.value, 10);
}

TEST(KeyframesDriver, SegmentsUseTheirOffsetsAndEasings) {
  Keyframes k;
  k.values = {0, 10, 30};
  k.duration = 1;
  k.easings = {Easing([](float t) { return t * t; })};  // the first segment only
  // The two 99s have no effect: with several keyframes the list supplies both the start and the
  // target.
  auto driver = make_driver(k, 99, 99, 0, t0);
  EXPECT_NEAR(driver->tick(at(250ms), 99).value, 2.5f, 1e-5);  // (0.5)² of the way to 10
  EXPECT_NEAR(driver->tick(at(750ms), 99).value, 20, 1e-4);    // linear second segment
  const MotionSample end = driver->tick(at(1000ms), 99);
  EXPECT_TRUE(end.done);
  EXPECT_EQ(end.value, 30);
  EXPECT_EQ(driver->target_value(), 30);
}

TEST(KeyframesDriver, OffsetsOfAnotherCountAreIgnoredAndOthersClamped) {
  Keyframes uneven;
  uneven.values = {0, 10, 20};
  uneven.offsets = {0, 0.9f};  // two offsets for three values: even spacing
  uneven.duration = 1;
  // Had the 0.9 been used, the value half way would be 10 × 0.5 / 0.9, about 5.6.
  EXPECT_NEAR(make_driver(uneven, 0, 0, 0, t0)->tick(at(500ms), 0).value, 10, 1e-4);

  Keyframes clamped;
  clamped.values = {0, 10, 20};
  clamped.offsets = {-1, 0.25f, 2};  // becomes 0, 0.25, 1
  clamped.duration = 1;
  EXPECT_NEAR(make_driver(clamped, 0, 0, 0, t0)->tick(at(250ms), 0).value, 10, 1e-4);
}

TEST(KeyframesDriver, ShortListsRunFromTheCurrentValue) {
  Keyframes none;
  none.duration = 1;
  auto a = make_driver(none, 4, 8, 0, t0);
  EXPECT_NEAR(a->tick(at(500ms), 4).value, 6, 1e-5);
  Keyframes one;
  one.values = {20};
  one.duration = 1;
  // The single keyframe replaces the target 8 and the run starts at the given 4; half way from 4
  // to 20 is 12.
  auto b = make_driver(one, 4, 8, 0, t0);
  EXPECT_NEAR(b->tick(at(500ms), 4).value, 12, 1e-5);
  EXPECT_EQ(b->target_value(), 20);
}

// The spring's own step, written out: semi-implicit Euler with the frame gap.
struct SpringRecurrence {
  float x, v, to;
  Spring s;
  // v is updated first and x moves with the new v; swapping the two gives a different recurrence.
  // The tests compare floats for equality, so the order of the arithmetic counts too. From 0
  // towards 100 with stiffness 100, mass 1 and dt = 1/60, a is 10,000, v becomes about 166.7 and x
  // about 2.78. Rest needs both limits met, because a spring crossing its target is near it but
  // still fast.
  bool step(float dt) {
    const float a = (-s.damping * v - (x - to) * s.stiffness) / s.mass;
    v = v + a * dt;
    x = x + v * dt;
    if (s.rest_delta >= std::fabs(to - x) && s.rest_speed >= std::fabs(v)) {
      x = to;
      v = 0;
      return true;
    }
    return false;
  }
};

TEST(SpringDriver, FramesAt60HzTakeTheSemiImplicitStepAndTrackAFineReference) {
  auto driver = make_driver(Spring {}, 0, 100, 0, t0);
  SpringRecurrence mine {0, 0, 100, Spring {}};
  // A reference integrated 1,000 times finer, in double.
  double rx = 0, rv = 0;
  float current = 0;
  int rest_frame = -1;
  for (int k = 1; k <= 600 && rest_frame < 0; ++k) {
    const MotionSample s = driver->tick(at(k * 16'666'667ns), current);
    const float dt = std::chrono::duration<float>(at(k * 16'666'667ns) - at((k - 1) * 16'666'667ns)).count();
    const bool rested = mine.step(dt);
    EXPECT_EQ(s.value, mine.x) << k;
    EXPECT_EQ(s.done, rested) << k;
    // Damping 10, stiffness 100 and mass 1 are written out here, so the reference matches a
    // default Spring only while those are its values.
    for (int i = 0; i < 1000; ++i) {
      const double h = 1.0 / 60.0 / 1000.0;
      rv += (-10 * rv - (rx - 100) * 100) * h;
      rx += rv * h;
    }
    if (k < 90) {
      EXPECT_NEAR(s.value, rx, 8.0) << k;  // one 60 Hz step of semi-implicit Euler leads by a few units
    }
    current = s.value;
    if (s.done) rest_frame = k;
  }
  EXPECT_GT(rest_frame, 30);
  EXPECT_LT(rest_frame, 200);
  EXPECT_EQ(current, 100);
}

TEST(SpringDriver, StartsDoneWithinRestOfTheTarget) {
  auto driver = make_driver(Spring {}, 9.995f, 10, 0.005f, t0);
  EXPECT_TRUE(driver->is_done());
  EXPECT_EQ(driver->tick(at(16ms), 9.995f).value, 10);
}

TEST(SpringDriver, GapsUpTo30HzTakeOneStepAndLongerOnesAreSplit) {
  // 1/30 s is still one step; 0.05 s is longer and splits into three of at most 1/60 s. An hour is
  // held to 600 steps.
  EXPECT_EQ(sub_steps(1.0f / 30.0f).count, 1u);
  EXPECT_EQ(sub_steps(0.05f).count, 3u);
  EXPECT_LE(sub_steps(0.05f).step, 1.0f / 60.0f);
  EXPECT_EQ(sub_steps(3600.0f).count, 600u);

  auto driver = make_driver(Spring {}, 0, 100, 0, t0);
  SpringRecurrence mine {0, 0, 100, Spring {}};
  float current = 0;
  for (int k = 1; k <= 10; ++k) {
    const float dt = std::chrono::duration<float>(33'333'333ns).count();
    mine.step(dt);
    current = driver->tick(at(k * 33'333'333ns), current).value;
    EXPECT_EQ(current, mine.x) << k;
  }
}

// Taken as one step from rest at stiffness 100, 5 s would give v = 50,000 and x = 250,000. Split
// into short steps, the same gap has to bring the spring to rest on its target within one tick.
TEST(SpringDriver, AFiveSecondStallStaysFiniteAndSettles) {
  for (float stiffness : {100.0f, 1000.0f}) {
    Spring spring;
    spring.stiffness = stiffness;
    auto driver = make_driver(spring, 0, 100, 0, t0);
    float current = driver->tick(at(16ms), 0).value;
    const MotionSample s = driver->tick(at(16ms + 5s), current);
    EXPECT_TRUE(std::isfinite(s.value));
    EXPECT_TRUE(s.done);
    EXPECT_EQ(s.value, 100);
  }
}

TEST(InertiaDriver, AFlingPastMaxClampsAndRestsThere) {
  Inertia inertia;
  inertia.max = 50;
  auto driver = make_driver(inertia, 0, 0, 200, t0);
  EXPECT_EQ(driver->target_value(), 50);  // projected 160, lowered to max
  float current = 0;
  MotionSample s;
  int k = 1;
  for (; k < 2000; ++k) {
    s = driver->tick(at(k * 16'666'667ns), current);
    EXPECT_TRUE(std::isfinite(s.value));
    current = s.value;
    if (s.done) break;
  }
  EXPECT_TRUE(s.done);
  // Rest is on the bound itself, compared exactly, not merely close to it.
  EXPECT_EQ(s.value, 50);
  EXPECT_EQ(driver->target_value(), 50);
}

TEST(InertiaDriver, AStallStaysFinite) {
  Inertia inertia;
  inertia.min = 0;
  inertia.max = 50;
  auto driver = make_driver(inertia, 10, 0, 500, t0);
  const MotionSample s = driver->tick(at(5s), 10);
  EXPECT_TRUE(std::isfinite(s.value));
  EXPECT_TRUE(std::isfinite(s.velocity));
}

// A start velocity of 0.1 leaves the driver done before the first tick, which then returns the
// start value 5 and not the 0 passed as target.
TEST(InertiaDriver, StartsDoneWhenSlowAndNear) {
  Inertia inertia;
  auto driver = make_driver(inertia, 5, 0, 0.1f, t0);
  EXPECT_TRUE(driver->is_done());
  EXPECT_EQ(driver->tick(at(16ms), 5).value, 5);
}

// EXPECT_DEATH runs the statement in a child process and matches the text against its stderr, so
// the wording of the message is part of the check.
TEST(InertiaDriverDeathTest, BoundsWithMinAboveMaxStop) {
  Inertia inertia;
  inertia.min = 10;
  inertia.max = 5;
  EXPECT_DEATH((void)make_driver(inertia, 0, 0, 100, t0), "inertia bounds must have min <= max");
}

}  // namespace
}  // namespace headless::components::motion
