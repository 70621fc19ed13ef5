#include "loom-linux/platform/frame_requests.h"

#include <gtest/gtest.h>

#include <thread>

namespace loom_linux::platform {
namespace {

using namespace std::chrono_literals;

// Frame requests on a clock the test moves, paced at 16 ms.
struct PacedRequests {
  FrameRequests::Clock::time_point clock {};
  FrameRequests requests {[this] { return clock; }};
  PacedRequests() { requests.start(16ms); }
};

TEST(FrameRequests, AnAskWithNothingToPaceIsAnsweredAtOnce) {
  PacedRequests t;
  EXPECT_TRUE(t.requests.ask(1));                  // the first: nothing painted yet
  EXPECT_EQ(t.requests.last_tick(), t.clock);
  EXPECT_FALSE(t.requests.ask(2));                 // the queued frame takes it
  EXPECT_FALSE(t.requests.ask(1));                 // asked already
  EXPECT_EQ(t.requests.take(), (std::vector<std::uint32_t> {1, 2}));
  t.clock += 5ms;
  EXPECT_FALSE(t.requests.ask(1));                 // 5 ms after a frame: the thread paces it
  EXPECT_TRUE(t.requests.wait_for_ask());          // and is woken for it
  t.requests.tick_queued();
  EXPECT_EQ(t.requests.take(), (std::vector<std::uint32_t> {1}));
  t.clock += 16ms;
  EXPECT_TRUE(t.requests.ask(3));                  // a refresh after the last: at once again
}

TEST(FrameRequests, WithoutAPacingThreadOrWhenPacedEveryAskWaits) {
  FrameRequests unpaced;
  EXPECT_FALSE(unpaced.ask(1));
  EXPECT_EQ(unpaced.take(), (std::vector<std::uint32_t> {1}));

  PacedRequests t;
  t.requests.ask_paced(1);                         // through the thread (a recovery first)
  EXPECT_FALSE(t.requests.ask(2));
  EXPECT_TRUE(t.requests.wait_for_ask());
  EXPECT_EQ(t.requests.take(), (std::vector<std::uint32_t> {1, 2}));

  t.requests.stop();
  EXPECT_FALSE(t.requests.ask(1));                 // the loop has ended
}

TEST(FrameRequests, ARefusedFrameEventLeavesTheAsksToTheThread) {
  PacedRequests t;
  ASSERT_TRUE(t.requests.ask(1));
  std::thread thread([&] { EXPECT_TRUE(t.requests.wait_for_ask()); });
  t.requests.tick_refused();                       // the push failed: the thread's pass serves it
  thread.join();
  EXPECT_EQ(t.requests.take(), (std::vector<std::uint32_t> {1}));
}

}  // namespace
}  // namespace loom_linux::platform
