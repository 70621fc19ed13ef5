#include <gtest/gtest.h>

#include <chrono>

#include "headless/components/motion/motion_value/motion_value.h"
#include "loom/components/any_view_render.h"
#include "loom/tests/view_fixture.h"
#include "theme/theme.h"

namespace headless::components::motion {
namespace {

using namespace std::chrono_literals;
using loom::app::App;
using loom::window::Window;

// A window drawing one motion value's view each frame.
struct ValueWindow {
  loom::tests::ViewWindow t;
  loom::entity::Entity<MotionValue> value;

  explicit ValueWindow(std::uint8_t animation_off = 0) {
    value = t.cx.update([&](App& app) {
      theme::Theme theme;
      theme.animation_off = animation_off;
      app.set_global(std::move(theme));
      return app.new_entity<MotionValue>([](auto&) { return MotionValue(0, ease_in_out_tween(0.15f)); });
    });
    *t.root = [v = value](Window&, App&) {
      return loom::components::div().child(loom::components::AnyView::from(v).into_element()).into_element();
    };
    t.update([](Window& w, App&) { w.request_redraw(); });
  }
  void animate_to(float x) {
    t.cx.update([&](App& app) {
      const Instant now = app.background_executor().now();
      value.update(app, [&](MotionValue& v, auto& cx) {
        v.animate_to(x, now);
        cx.notify();
      });
    });
  }
  // Frames 1/60 s apart until one draws nothing; how many drew.
  int frames_until_idle(int limit = 100) {
    for (int i = 0; i < limit; ++i) {
      t.cx.platform().advance_clock_without_running(16'666'667ns);
      const auto before = t.draw_count();
      t.frame();
      if (t.draw_count() == before) return i;
    }
    return limit;
  }
  float current() {
    return t.cx.update([&](App& app) { return value.read(app).current(); });
  }
};

TEST(MotionValueView, StepsOncePerFrameAndDrawsOneFrameAfterRest) {
  ValueWindow w;
  w.animate_to(1);  // drawn at once: the first step, at the start time
  // The 0.15 s tween rests on the 9th frame after the start; one more is drawn.
  EXPECT_EQ(w.frames_until_idle(), 10);
  EXPECT_EQ(w.current(), 1);
}

TEST(MotionValueView, ReducedMotionJumpsToTheTargetAtTheNextRender) {
  ValueWindow w(1);
  w.animate_to(1);
  EXPECT_EQ(w.current(), 1);
  EXPECT_EQ(w.frames_until_idle(), 1);
}

TEST(MotionValueView, AValueAtRestAsksForNoFrame) {
  ValueWindow w;
  EXPECT_EQ(w.frames_until_idle(), 0);
}

}  // namespace
}  // namespace headless::components::motion
