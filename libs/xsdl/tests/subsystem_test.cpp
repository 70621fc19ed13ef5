/*
 * Exercises Subsystem against real SDL audio, with SDL_WasInit showing whether the subsystem still
 * runs after uses are nested, moved, dropped on several threads or refused.
 */
#include "xsdl/subsystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace xsdl {
namespace {

// SDL's dummy audio driver: no sound device needed.
class SubsystemTest : public ::testing::Test {
 protected:
  // Set again before each test, so the bad driver name one test sets does not reach another.
  void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(SubsystemTest, TheSubsystemRunsWhileAnyUseIsHeld) {
  auto first = Subsystem::acquire(SDL_INIT_AUDIO);
  ASSERT_TRUE(first.ok()) << first.error().display();
  {
    auto second = Subsystem::acquire(SDL_INIT_AUDIO);
    ASSERT_TRUE(second.ok());
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  // A move hands the use on without touching SDL's count.
  Subsystem moved = std::move(first).value();
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  { Subsystem gone = std::move(moved); }
  // `first` and `moved` still exist here but hold no flags, so the end of `gone` was the last
  // release.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(SubsystemTest, UsesTakenAndDroppedOnManyThreadsLeaveNothingRunning) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 20; ++i) {
        auto use = Subsystem::acquire(SDL_INIT_AUDIO);
        ASSERT_TRUE(use.ok());
      }
      // Must run on the worker itself, after its last use is dropped.
      release_thread_state();
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(SubsystemTest, AFailureIsSdlsOwnText) {
  ::setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
  auto use = Subsystem::acquire(SDL_INIT_AUDIO);
  ASSERT_FALSE(use.ok());
  EXPECT_FALSE(use.error().message().empty());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
}  // namespace xsdl
