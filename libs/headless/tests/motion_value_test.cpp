/*
 * Steps a MotionValue by hand at chosen instants, with no window and no real time. animate_to
 * records a target and a start time; each tick then moves the value, returns true while it is
 * still moving, and false on the step where it rests. The tests follow that cycle for tweens,
 * springs, inertia and keyframes, and check what happens on retargeting, on bad targets, after a
 * long gap between ticks and on direct sets.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "headless/components/motion/motion_value/motion_value.h"
#include "loom-testing/test_app_context.h"
#include "xlog/xlog.h"

namespace headless::components::motion {
namespace motion_value_test {

using namespace std::chrono_literals;
// run counts its frames from this instant, so a test that expects an exact frame number has to
// start its animation at t0.
const Instant t0 = Instant {} + std::chrono::hours(1);

struct Values : ::testing::Test {
  loom_testing::TestAppContext cx;
  // Ticks once per 1/60 s from t0 until the value rests; the frame it rests on.
  int run(MotionValue& v, int limit = 1000) {
    // Stays 0 when the limit runs out before the value rests, so a test that asks only for more
    // than 0 is checking that it came to rest.
    int frame = 0;
    cx.update([&](loom::app::App& app) {
      for (int k = 1; k <= limit; ++k) {
        if (!v.tick(t0 + k * 16'666'667ns, app)) {
          frame = k;
          // Leaves the closure and not run itself; the frame number is carried out through the
          // captured variable.
          return;
        }
      }
    });
    return frame;
  }
};

TEST_F(Values, ATweenLandsOnItsTargetOnTheFrameItsTimeRunsOut) {
  MotionValue v(0, ease_in_out_tween(0.15f));
  v.animate_to(1, t0);
  EXPECT_FALSE(v.at_rest());
  const int frame = run(v);
  EXPECT_EQ(frame, 9);  // 9 × 16.67 ms is the first frame at or past 0.15 s
  EXPECT_EQ(v.current(), 1);
  EXPECT_TRUE(v.at_rest());
  // Reaching rest also drops the driver and clears the velocity, so nothing of the finished tween
  // is left over.
  EXPECT_FALSE(v.has_driver());
  EXPECT_EQ(v.velocity(), 0);
}

TEST_F(Values, ASpringSettlesExactlyOnItsTarget) {
  MotionValue v(0);
  v.animate_to(100, t0);
  const int frame = run(v);
  EXPECT_GT(frame, 30);
  // Compared for equality and not for nearness: the last step puts the value on the target itself,
  // and previous() agrees with it.
  EXPECT_EQ(v.current(), 100);
  EXPECT_EQ(v.previous(), 100);
}

TEST_F(Values, AnimatingToTheSameTargetOrTheCurrentValueChangesNothing) {
  MotionValue v(0, ease_in_out_tween(1));
  v.animate_to(10, t0);
  cx.update([&](loom::app::App& app) { v.tick(t0 + 500ms, app); });
  const float halfway = v.current();
  v.animate_to(10, t0 + 600ms);  // already moving there: the old start holds
  cx.update([&](loom::app::App& app) { v.tick(t0 + 1000ms, app); });
  // Had the second call restarted the 1 s tween at 600 ms, it would be only 400 ms in at this
  // point and still short of 10.
  EXPECT_EQ(v.current(), 10);
  EXPECT_GT(halfway, 0);

  MotionValue still(5);
  still.animate_to(5, t0);
  EXPECT_TRUE(still.at_rest());
  EXPECT_FALSE(still.has_driver());
}

TEST_F(Values, ATargetThatIsNotANumberIsRefused) {
  // Must exist before the calls below, since it has to catch what they log.
  xlog::ScopedCapture capture;
  MotionValue v(3);
  v.animate_to(std::numeric_limits<float>::quiet_NaN(), t0);
  v.animate_to(std::numeric_limits<float>::infinity(), t0);
  EXPECT_TRUE(v.at_rest());
  EXPECT_EQ(v.target(), 3);
  EXPECT_TRUE(capture.contains("headless::components::motion::motion_value::motion_value", "not a finite number"));
}

TEST_F(Values, ARetargetMidFlightIsContinuous) {
  MotionValue v(0);
  v.animate_to(100, t0);
  float before = 0;
  float velocity = 0;
  cx.update([&](loom::app::App& app) {
    for (int k = 1; k <= 10; ++k) v.tick(t0 + k * 16'666'667ns, app);
    before = v.current();
    velocity = v.velocity();
    // Uses the instant of the tenth tick, so the tick that follows is exactly one frame long.
    v.animate_to(-50, t0 + 10 * 16'666'667ns);
    v.tick(t0 + 11 * 16'666'667ns, app);
  });
  EXPECT_GT(velocity, 100);
  // One frame on: still moving forwards at about the old speed.
  EXPECT_GT(v.current(), before);
  // velocity / 60 is the distance covered in one frame at the old speed. At 300 per second that is
  // 5, and the bound allows 7.5.
  EXPECT_LT(v.current() - before, velocity / 60 * 1.5f);
  // Asks only that the value comes to rest: run counts from t0 and not from the retarget, so the
  // frame number has no meaning here.
  EXPECT_EQ(run(v) > 0, true);
  EXPECT_EQ(v.current(), -50);
}

TEST_F(Values, AStalledClockCannotMakeASpringOrAnInertiaDiverge) {
  MotionValue spring(0);
  spring.animate_to(100, t0);
  Inertia fling;
  fling.min = 0;
  fling.max = 40;
  MotionValue inertia(10, fling);
  cx.update([&](loom::app::App& app) {
    inertia.set(10, t0, app);
    inertia.set(12, t0 + 10ms, app);  // 200 per second
    inertia.animate_to(40, t0 + 10ms);
    spring.tick(t0 + 16ms, app);
    inertia.tick(t0 + 26ms, app);
    // One ordinary step, then a gap of 5 s in a single tick. The spring must end on its target and
    // the inertia must stay between 0 and 40.
    spring.tick(t0 + 16ms + 5s, app);
    inertia.tick(t0 + 26ms + 5s, app);
  });
  EXPECT_TRUE(std::isfinite(spring.current()));
  EXPECT_EQ(spring.current(), 100);
  EXPECT_TRUE(std::isfinite(inertia.current()));
  EXPECT_GE(inertia.current(), 0);
  EXPECT_LE(inertia.current(), 40);
}

TEST_F(Values, SetDerivesTheVelocityFromTheTimeSinceTheLastChange) {
  MotionValue v(0);
  cx.update([&](loom::app::App& app) {
    v.set(1, t0, app);
    EXPECT_EQ(v.velocity(), 0);  // no earlier change
    v.set(3, t0 + 500ms, app);
  });
  // A change of 2 over 0.5 s is 4 per second.
  EXPECT_FLOAT_EQ(v.velocity(), 4);
  EXPECT_EQ(v.current(), 3);
  EXPECT_EQ(v.previous(), 1);
  // Setting a value directly does not move its target, and the value still counts as at rest.
  EXPECT_EQ(v.target(), 0);
  EXPECT_TRUE(v.at_rest());
}

TEST_F(Values, AnInertiaComesToRestWhereItStopsAndThatBecomesTheTarget) {
  Inertia fling;
  fling.max = 50;
  MotionValue v(0, fling);
  cx.update([&](loom::app::App& app) {
    v.set(0, t0, app);
    v.set(2, t0 + 10ms, app);  // 200 per second
  });
  // The sets come first because they give the value its speed. The requested 1000 lies beyond max,
  // so it stops at 50 and the target is rewritten to match.
  v.animate_to(1000, t0 + 10ms);
  EXPECT_GT(run(v), 0);
  EXPECT_EQ(v.current(), 50);
  EXPECT_EQ(v.target(), 50);
}

TEST_F(Values, AnAlternatingTweenWithAnOddRepeatStillEndsAtItsTarget) {
  Tween tween;
  tween.duration = 0.1f;
  tween.repeat = 1;
  // One repeat makes two passes, and the second runs backwards. Playing it out literally would end
  // at 0, yet the value must finish on 10.
  tween.alternate = true;
  MotionValue v(0, tween);
  v.animate_to(10, t0);
  EXPECT_GT(run(v), 0);
  EXPECT_EQ(v.current(), 10);
}

TEST_F(Values, OneValueKeyframesEndOnTheTarget) {
  Keyframes k;
  // The only keyframe differs from the target, which shows that the end comes from animate_to and
  // not from the list.
  k.values = {20};
  k.duration = 0.1f;
  MotionValue v(0, k);
  v.animate_to(5, t0);
  EXPECT_GT(run(v), 0);
  EXPECT_EQ(v.current(), 5);
}

TEST_F(Values, ListenersHearEveryStep) {
  MotionValue v(0, ease_in_out_tween(0.05f));
  auto heard = std::make_shared<int>(0);
  v.add_listener(std::make_shared<std::function<void(MotionValue&, loom::app::App&)>>(
      [heard](MotionValue&, loom::app::App&) { ++*heard; }));
  v.animate_to(1, t0);
  const int frames = run(v);
  // run returns the number of ticks it made, so equality means one call for each, the resting one
  // included.
  EXPECT_EQ(*heard, frames);
}

}  // namespace motion_value_test
}  // namespace headless::components::motion
