/*
 * Checks the blink's timing against a test clock, and the bar's geometry without a window. The
 * fixture owns the state and an entity to notify; the tests restart the blink, move the clock
 * forward and read the flags that the scheduled steps leave in the state.
 */
#include "text/text_cursor/text_cursor_like.h"

#include <gtest/gtest.h>

#include "loom-testing/test_app_context.h"

namespace text::text_cursor {
namespace {

using namespace std::chrono_literals;

// Its content is irrelevant: the blink needs only an entity id to notify.
struct Owner {
  int unused { 0 };
};

class TextCursorLikeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = cx.update([](loom::app::App& app) {
      return app.new_entity<Owner>([](loom::app::Context<Owner>&) { return Owner {}; });
    });
    state->is_parent_focused = true;
  }
  void TearDown() override {
    // Drops the pending step first, then lets the executor run out of ready work.
    state->blink_task.reset();
    cx.run_until_parked();
  }
  void restart() {
    cx.update([&](loom::app::App& app) { restart_blink(state, owner.entity_id(), app); });
  }

  loom_testing::TestAppContext cx;
  loom::app::Entity<Owner> owner;
  std::shared_ptr<TextCursorState> state = std::make_shared<TextCursorState>();
};

// The first step comes after 300 ms and hides the cursor, then each later one flips it after
// another 500 ms: 800 shows, 1300 hides, 1800 shows.
TEST_F(TextCursorLikeTest, SolidThenBlinksInHalfSecondPhases) {
  restart();
  EXPECT_TRUE(state->is_visible);
  EXPECT_TRUE(state->is_solid);
  // (time after the restart, visible)
  std::pair<std::chrono::milliseconds, bool> timeline[] = {
      {299ms, true}, {300ms, false}, {799ms, false}, {800ms, true}, {1300ms, false}, {1800ms, true}};
  std::chrono::milliseconds now {0};
  for (auto [at, visible] : timeline) {
    // The clock moves by differences, so the absolute times become steps of 299, 1, 499 ms and so
    // on.
    cx.advance_clock(at - now);
    now = at;
    EXPECT_EQ(state->is_visible, visible) << at.count() << " ms";
  }
  EXPECT_FALSE(state->is_solid);
}

TEST_F(TextCursorLikeTest, EveryRestartKeepsItSolid) {
  restart();
  // Each restart comes 50 ms before the solid period would end. After the fifth, the full 300 ms
  // must pass again before the cursor hides.
  for (int i = 0; i < 5; ++i) {
    cx.advance_clock(250ms);
    restart();
  }
  cx.advance_clock(299ms);
  EXPECT_TRUE(state->is_visible);
  cx.advance_clock(1ms);
  EXPECT_FALSE(state->is_visible);
}

TEST_F(TextCursorLikeTest, LosingTheFocusEndsTheBlinkHidden) {
  restart();
  cx.advance_clock(300ms);
  // The step due at 800 ms is already scheduled; it finds the focus gone and ends the chain
  // without raising the epoch.
  state->is_parent_focused = false;
  std::uint64_t epoch = state->state_epoch;
  cx.advance_clock(500ms);
  EXPECT_FALSE(state->is_visible);
  EXPECT_EQ(state->state_epoch, epoch);  // nothing further scheduled
  cx.advance_clock(5s);
  EXPECT_FALSE(state->is_visible);
  EXPECT_EQ(state->state_epoch, epoch);
}

TEST_F(TextCursorLikeTest, AStaleStepDoesNothing) {
  restart();
  // The restart raised the epoch by one, so this is the number a step from before it would carry.
  std::uint64_t stale = state->state_epoch - 1;
  bool visible = state->is_visible;
  cx.update([&](loom::app::App& app) { blink_step(state, owner.entity_id(), stale, app); });
  EXPECT_EQ(state->is_visible, visible);
}

TEST(TextCursorBarTest, TwoPixelBarOnlyWhenSeen) {
  TextCursorState state;
  state.parent_position = {100, 50};
  state.position_height = {{10, 20}, 18};
  state.is_visible = true;
  state.is_parent_focused = true;
  EXPECT_EQ(cursor_bar(state), (CursorBar {110, 70, 2, 18}));
  state.text_align = loom::style::TextAlign::Right;
  // With right alignment the bar lies left of the position, by its own width: 110 - 2 = 108.
  EXPECT_EQ(cursor_bar(state), (CursorBar {108, 70, 2, 18}));
  state.is_parent_disabled = true;
  EXPECT_EQ(cursor_bar(state), std::nullopt);
  state.is_parent_disabled = false;
  state.is_parent_focused = false;
  EXPECT_EQ(cursor_bar(state), std::nullopt);
}

}  // namespace
}  // namespace text::text_cursor
