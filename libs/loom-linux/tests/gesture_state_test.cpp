/*
 * Feeds GestureState a sequence of viewport transforms and status changes and checks the scroll
 * and pinch events it returns. The object remembers the last transform and the current phase, so
 * each call's result depends on the calls before it and their order matters. Updates yield started
 * and moved events; a status change closes the gesture and may ask for the viewport to be reset.
 */
#include "loom-linux/platform/gesture_state.h"

#include <gtest/gtest.h>

namespace loom_linux::platform {
namespace {

using namespace loom::window;

const Point<Pixels> kAt {Pixels(10), Pixels(20)};

// Throws, and so fails the test, when the index is out of range or the event is of another kind.
const ScrollWheelEvent& scroll_at(const std::vector<PlatformInput>& events, std::size_t i) {
  return std::get<ScrollWheelEvent>(events.at(i));
}
const PinchEvent& pinch_at(const std::vector<PlatformInput>& events, std::size_t i) {
  return std::get<PinchEvent>(events.at(i));
}

TEST(GestureState, APanScrollsStartedMovedAndEndsOnceWhenTheViewportRests) {
  GestureState g;
  auto first = g.content_updated(1, 4, 8, 2, kAt, {});  // device pixels at scale 2: (2, 4)
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(scroll_at(first, 0).touch_phase, TouchPhase::Started);
  EXPECT_EQ(scroll_at(first, 0).delta.kind, ScrollDelta::Kind::Pixels);
  EXPECT_FLOAT_EQ(scroll_at(first, 0).delta.x, 2);
  EXPECT_FLOAT_EQ(scroll_at(first, 0).delta.y, 4);
  // Deltas are measured from the previous update and divided by the scale factor: (10 - 4) / 2 =
  // 3, and y is unchanged.
  auto second = g.content_updated(1, 10, 8, 2, kAt, {});
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(scroll_at(second, 0).touch_phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(scroll_at(second, 0).delta.x, 3);
  EXPECT_FLOAT_EQ(scroll_at(second, 0).delta.y, 0);
  // The same transform again: nothing.
  EXPECT_TRUE(g.content_updated(1, 10, 8, 2, kAt, {}).empty());

  // The new status comes first and the old one second, so this is Running coming to rest.
  auto rest = g.status_changed(ViewportStatus::Ready, ViewportStatus::Running, kAt, {});
  ASSERT_EQ(rest.events.size(), 1u);
  EXPECT_EQ(scroll_at(rest.events, 0).touch_phase, TouchPhase::Ended);
  EXPECT_FLOAT_EQ(scroll_at(rest.events, 0).delta.x, 0);
  EXPECT_TRUE(rest.reset_viewport);
  EXPECT_EQ(g.phase(), GestureState::Phase::None);
  // The next gesture starts from scale 1 and offset 0.
  auto again = g.content_updated(1, 2, 0, 1, kAt, {});
  EXPECT_FLOAT_EQ(scroll_at(again, 0).delta.x, 2);
  EXPECT_EQ(scroll_at(again, 0).touch_phase, TouchPhase::Started);
}

TEST(GestureState, APinchAfterPanningEndsTheScrollThenPinches) {
  GestureState g;
  g.content_updated(1, 5, 0, 1, kAt, {});
  auto zoom = g.content_updated(1.5f, 5, 0, 1, kAt, {});
  ASSERT_EQ(zoom.size(), 3u);
  EXPECT_EQ(scroll_at(zoom, 0).touch_phase, TouchPhase::Ended);
  // Pinch phases are plain numbers here: 0 starts, 1 changes and 2 ends.
  EXPECT_EQ(pinch_at(zoom, 1).phase, 0);
  EXPECT_FLOAT_EQ(pinch_at(zoom, 1).scale_change, 0);
  EXPECT_EQ(pinch_at(zoom, 2).phase, 1);
  EXPECT_FLOAT_EQ(pinch_at(zoom, 2).scale_change, 0.5f);
  // Pinching stays pinching, also for an update back at scale 1.
  auto back = g.content_updated(1, 5, 0, 1, kAt, {});
  ASSERT_EQ(back.size(), 1u);
  // The change is relative to the last scale: from 1.5 back to 1 is about -0.33.
  EXPECT_FLOAT_EQ(pinch_at(back, 0).scale_change, 1.0f / 1.5f - 1.0f);
  // Running again after inertia ends it.
  auto end = g.status_changed(ViewportStatus::Running, ViewportStatus::Inertia, kAt, {});
  ASSERT_EQ(end.events.size(), 1u);
  EXPECT_EQ(pinch_at(end.events, 0).phase, 2);
  EXPECT_FALSE(end.reset_viewport);
}

TEST(GestureState, ARestAtTheIdentityNeedsNoResetAndOtherChangesDoNothing) {
  GestureState g;
  EXPECT_TRUE(g.status_changed(ViewportStatus::Running, ViewportStatus::Running, kAt, {}).events.empty());
  EXPECT_TRUE(g.status_changed(ViewportStatus::Inertia, ViewportStatus::Running, kAt, {}).events.empty());
  // No update came before, so there is neither a gesture to end nor a transform to undo.
  auto rest = g.status_changed(ViewportStatus::Ready, ViewportStatus::Inertia, kAt, {});
  EXPECT_TRUE(rest.events.empty());
  EXPECT_FALSE(rest.reset_viewport);
  EXPECT_TRUE(g.content_updated(0, 3, 3, 1, kAt, {}).empty());  // a zero scale is ignored
}

}  // namespace
}  // namespace loom_linux::platform
