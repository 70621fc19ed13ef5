/*
 * Checks what a window does when the platform asks for a frame: draw, present the old scene again,
 * run next-frame callbacks, or skip the request. Settled starts with the first frame already
 * presented, and the tests compare counters read before and after simulate_frame. The clock moves
 * only when a test advances it, so two requests in a row fall on the same instant. The last two
 * tests cover the duration text and the input rate tracker on their own, without a window.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "loom/app/frame_request.h"
#include "view_fixture.h"

namespace loom::tests {
namespace frame_request_test {

using namespace std::chrono_literals;

// A window whose first frame has been presented: clean, nothing to present.
struct Settled : ViewWindow {
  // The frame simulated here has already moved the counters, so tests take a reading first and
  // compare against it instead of expecting absolute values.
  Settled() : ViewWindow([](window::Window&, app::App&) { return swatch(10, 10).into_element(); }) {
    platform_window().simulate_frame();
  }
  std::size_t presents() { return platform_window().scene_draws(); }
  std::size_t completed() { return platform_window().completed_frames(); }
};

TEST(FrameRequestTest, AnInactiveCleanWindowDoesNothingButCompletesTheFrame) {
  Settled t;
  t.platform_window().simulate_active(false);
  t.platform_window().simulate_frame();  // the activation change redrew it
  const auto draws = t.draw_count();
  const auto presents = t.presents();
  const auto completed = t.completed();
  t.platform_window().simulate_frame();
  EXPECT_EQ(t.draw_count(), draws);
  EXPECT_EQ(t.presents(), presents);
  EXPECT_EQ(t.completed(), completed + 1);
}

TEST(FrameRequestTest, AnActiveWindowBusyWithInputPresentsAgainWithoutDrawing) {
  Settled t;
  t.platform_window().simulate_active(true);
  t.platform_window().simulate_frame();
  const auto draws = t.draw_count();
  const auto presents = t.presents();
  t.platform_window().simulate_frame();  // no input yet: nothing
  EXPECT_EQ(t.presents(), presents);
  // Sets the deadline directly instead of recording a burst of inputs. Until it passes, an active
  // window presents again even though nothing has changed.
  t.update([&](window::Window& w, app::App& app) { w.input_rate().sustain_until = app.background_executor().now() + 1s; });
  t.platform_window().simulate_frame();
  EXPECT_EQ(t.draw_count(), draws);
  EXPECT_EQ(t.presents(), presents + 1);
}

TEST(FrameRequestTest, ACallbackRegisteredByANextFrameCallbackRunsAtTheFollowingRequest) {
  Settled t;
  std::vector<std::string> log;
  t.update([&](window::Window& w, app::App&) {
    w.on_next_frame([&](window::Window& inner, app::App&) {
      log.push_back("first");
      // Registered while the callbacks of this frame are running. It has to wait for the next
      // request, or a callback that registers itself again would never let the frame end.
      inner.on_next_frame([&](window::Window&, app::App&) { log.push_back("second"); });
    });
  });
  t.platform_window().simulate_frame();
  EXPECT_EQ(log, (std::vector<std::string> {"first"}));
  t.platform_window().simulate_frame();
  EXPECT_EQ(log, (std::vector<std::string> {"first", "second"}));
  // A third frame adds nothing to the log: a callback runs once and is then dropped.
  t.platform_window().simulate_frame();
  EXPECT_EQ(log.size(), 2u);
}

TEST(FrameRequestTest, AThrottledWindowSkipsRequestsWithinAFrameTime) {
  Settled t;
  t.platform_window().set_frame_throttle(2);
  t.platform_window().simulate_frame();
  const auto completed = t.completed();
  t.platform_window().simulate_frame();  // same instant: skipped, not completed
  EXPECT_EQ(t.completed(), completed);
  // 17 ms is enough for the throttled window to accept a request again.
  t.cx.advance_clock(17ms);
  t.platform_window().simulate_frame();
  EXPECT_EQ(t.completed(), completed + 1);
  t.platform_window().set_frame_throttle(1);  // 0 and 1 do not throttle
  t.platform_window().simulate_frame();
  EXPECT_EQ(t.completed(), completed + 2);
}

// Asks for a redraw at each of its frames, for `left` frames.
struct Animation {
  // Frames still to ask for, counting the present one. Animation {5} runs with 5, 4, 3, 2 and 1
  // and registers no successor at 1, which makes five frames.
  int left;
  void operator()(window::Window& window, app::App&) const {
    window.request_redraw();
    if (left > 1) window.on_next_frame(Animation {left - 1});
  }
};

// A second of the frame clock: a window gets exactly the frames something
// asked for, one per refresh at most, and a frame orders no next one by
// itself (each frame was asked for once; a running animation has asked for
// the one after the second).
TEST(FrameRequestTest, OverASecondAWindowDrawsOnlyTheFramesItAskedFor) {
  constexpr auto kRefresh = 16'666'667ns;
  // Whole refreshes that fit in a second. Sixty would take 1,000,000,020 ns, so the division gives
  // 59.
  const auto refreshes = static_cast<std::size_t>(1s / kRefresh);
  struct Case {
    const char* what;
    std::function<void(Settled&)> act;
    std::size_t frames;
    // True when a request is still outstanding once the second is over.
    bool asking_at_end { false };
  };
  const Case cases[] = {
      {"a still window", [](Settled&) {}, 0},
      {"one redraw", [](Settled& t) { t.update([](window::Window& w, app::App&) { w.request_redraw(); }); }, 1},
      {"a resize", [](Settled& t) { t.platform_window().simulate_resize({geometry::px(300), geometry::px(200)}); }, 1},
      {"an animation of five frames",
       [](Settled& t) { t.update([](window::Window& w, app::App&) { w.on_next_frame(Animation {5}); }); }, 5},
      {"an animation that runs on",
       [](Settled& t) { t.update([](window::Window& w, app::App&) { w.on_next_frame(Animation {1000}); }); },
       refreshes, true},
      {"a redraw after a timer",
       [](Settled& t) {
         // The coroutine lambda captures nothing and takes what it needs as parameters. Those live
         // in the coroutine's own frame, while captures would be gone with the temporary lambda
         // before the timer fires. The 300 ms end well inside the second, so the redraw falls
         // within the measured span.
         t.cx.update([&](app::App& app) {
           app.foreground_executor()
               .spawn([](app::WeakApp weak, window::AnyWindowHandle handle,
                         executor::BackgroundExecutor background) -> executor::Task<void> {
                 co_await background.timer(300ms);
                 (void)weak.update_window(handle, [](window::Window& w, app::App&) { w.request_redraw(); });
               }(app.to_async(), t.handle, app.background_executor()))
               .detach();
         });
       },
       1},
  };
  for (const Case& c : cases) {
    Settled t;
    // An ask left over from setup would make the counts below one short.
    ASSERT_FALSE(t.platform_window().frame_asked()) << c.what;
    const auto draws = t.draw_count();
    const auto completed = t.completed();
    const auto asks = t.platform_window().frame_asks();
    c.act(t);
    t.cx.platform().advance_frames(1s, kRefresh);
    EXPECT_EQ(t.completed() - completed, c.frames) << c.what;
    EXPECT_EQ(t.draw_count() - draws, c.frames) << c.what;
    // The endless animation draws 59 frames but asks 60 times, the last ask being for a frame
    // after the end.
    EXPECT_EQ(t.platform_window().frame_asks() - asks, c.frames + (c.asking_at_end ? 1 : 0)) << c.what;
    EXPECT_EQ(t.platform_window().frame_asked(), c.asking_at_end) << c.what;
  }
}

TEST(FrameRequestTest, DurationsPrintInTheirLargestWholeUnit) {
  using app::frame_request::duration_debug;
  // The unit is the largest one that leaves a whole part of at least one, with the rest as
  // decimals and no trailing zeros. So 1,001 ns becomes 1.001µs while 100 ns stays in ns, as does
  // zero.
  EXPECT_EQ(duration_debug(16'667'000ns), "16.667ms");
  EXPECT_EQ(duration_debug(1'500'000'000ns), "1.5s");
  EXPECT_EQ(duration_debug(2s), "2s");
  EXPECT_EQ(duration_debug(250us), "250µs");
  EXPECT_EQ(duration_debug(1'001ns), "1.001µs");
  EXPECT_EQ(duration_debug(100ns), "100ns");
  EXPECT_EQ(duration_debug(0ns), "0ns");
}

TEST(InputRateTest, SixInputsWithinAHundredMillisecondsSustainTheRate) {
  window::InputRate rate;
  const platform::Instant start {};
  // Five inputs at 0, 20, 40, 60 and 80 ms, one short of the number needed.
  for (int i = 0; i < 5; ++i) rate.record(start + i * 20ms);
  EXPECT_FALSE(rate.is_high_rate(start + 80ms));
  rate.record(start + 100ms);  // the first is exactly 100 ms old and counts
  EXPECT_TRUE(rate.is_high_rate(start + 100ms));
  // The sixth input at 100 ms sustains the rate for one second. The end is exclusive: 1099 ms is
  // still high, 1100 ms is not.
  EXPECT_TRUE(rate.is_high_rate(start + 1099ms));
  EXPECT_FALSE(rate.is_high_rate(start + 1100ms));
  rate.record(start + 2000ms);  // the old ones dropped: one in the window
  EXPECT_EQ(rate.timestamps.size(), 1u);
}

}  // namespace frame_request_test
}  // namespace loom::tests
