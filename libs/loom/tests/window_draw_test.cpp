/*
 * Covers drawing with and without a root, and the mode in which the application skips drawing. The
 * main test draws a focused box normally, turns skipping on and then off again, and compares
 * scene, render count, draw count and focus events at each stage. The two short tests open the
 * same rootless window: without skipping the process stops, with skipping the open succeeds.
 */
#include <gtest/gtest.h>

#include "view_fixture.h"

namespace loom::tests {

using element::ElementId;

TEST(WindowDrawDeathTest, AWindowOpenedWithoutARootStopsBeforeAnythingIsPrepainted) {
  EXPECT_DEATH(
      {
        loom_testing::TestAppContext cx;
        cx.update([](app::App& app) { (void)app.open_window(window::WindowBuilder {}); });
      },
      "root view should not be empty");
}

TEST(WindowDraw, WhileDrawingIsSkippedFramesSwapAndFocusListenersRunButNothingIsPainted) {
  auto renders = std::make_shared<int>(0);
  // Declared before the window because the root function reads it by reference at each render.
  std::optional<focus::FocusHandle> focus;
  ViewWindow t;
  t.cx.update([&](app::App& app) { focus = app.focus_handle(); });
  *t.root = [renders, &focus](window::Window&, app::App&) {
    ++*renders;
    return swatch(30, 10).with_id(ElementId::name("field")).track_focus(*focus).into_element();
  };
  std::vector<std::string> events;
  std::vector<window::FramePhase> phases;
  // Kept at test scope so that the subscriptions live past the update that creates them and
  // through the skipped frame.
  subscription::Subscription lost;
  subscription::Subscription changed;
  t.update([&](window::Window& w, app::App& app) {
    w.focus(*focus, app);
    lost = w.on_focus_lost(
        [&](window::Window& win, app::App&) {
          events.push_back("lost");
          phases.push_back(win.invalidator().frame_phase());
          return true;
        },
        app);
    changed = w.on_focus_change(
        [&](const window::FocusChangeEvent& e, window::Window&, app::App&) {
          events.push_back("changed " + std::to_string(e.previous.size()) + "->" + std::to_string(e.current.size()));
          return true;
        },
        app);
  });
  EXPECT_EQ(t.frame(), "1 quad 0,0 30x10\n");
  const int rendered = *renders;
  const auto draws = t.draw_count();
  // Focusing the box can log events of its own; clearing leaves just those of the skipped draw.
  events.clear();

  t.cx.update([](app::App& app) { app.set_skip_drawing(true); });
  t.update([](window::Window& w, app::App&) { w.request_redraw(); });
  EXPECT_EQ(t.frame(), "");
  EXPECT_EQ(*renders, rendered) << "the root is not rendered";
  // A skipped draw still counts as a draw, even though the root was not rendered and the scene is
  // empty.
  EXPECT_EQ(t.draw_count(), draws + 1);
  t.update([](window::Window& w, app::App&) {
    EXPECT_TRUE(w.rendered_frame().hitboxes.empty());
    EXPECT_EQ(w.invalidator().frame_phase(), window::FramePhase::Idle);
  });
  // The focused element is in no frame now: the focus path emptied.
  EXPECT_EQ(events, (std::vector<std::string> {"lost", "changed 1->0"}));
  // The lost listener alone records a phase, so one entry is expected: it ran during Focus, while
  // the window is back at Idle once the draw is over.
  EXPECT_EQ(phases, (std::vector<window::FramePhase> {window::FramePhase::Focus}));

  t.cx.update([](app::App& app) { app.set_skip_drawing(false); });
  t.update([](window::Window& w, app::App&) { w.request_redraw(); });
  EXPECT_EQ(t.frame(), "1 quad 0,0 30x10\n");
  EXPECT_EQ(*renders, rendered + 1);
}

TEST(WindowDraw, ASkippedDrawOfAWindowWithoutARootDoesNotStop) {
  loom_testing::TestAppContext cx;
  cx.update([](app::App& app) {
    // Must be set before the window opens, since opening a rootless window is already enough to
    // stop the process.
    app.set_skip_drawing(true);
    EXPECT_TRUE(app.open_window(window::WindowBuilder {}).ok());
  });
}

}  // namespace loom::tests
