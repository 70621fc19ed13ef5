// The sidebar split on the manual clock: the 0.25 s width tween both ways
// and reversed half-way, a start collapsed, a drag ending below 100 px
// collapsing (the dropped width is what it opens to), 100 px staying open,
// pointer positions that are not numbers, and no frames once settled.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/sidebar/sidebar_motion.h"
#include "ui_window.h"

namespace quorvel_ui::tests {
namespace {

using namespace std::chrono_literals;
using components::sidebar::sidebar_motion::SidebarMotion;
using components::sidebar::sidebar_motion::SidebarMotionRenderer;
namespace hr = headless::components::resizer;

// The fill takes the whole of its parent, so the bounds recorded under its name are those of the
// panel around it, and w.named(name) can measure that panel.
loom::element::AnyElement named_fill(const char* name) {
  auto d = loom::components::div().style([](loom::style::StyleRefinement& s) {
    s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
    s.size.height = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
  });
  d.interactivity.bounds_name = name;
  return std::move(d).into_element();
}

// The build makes a fresh SidebarMotion whenever it runs, so whatever must last between frames
// lives in the renderer entity, which is made once. The build lambda holds this, so a
// SidebarWindow must stay where it was constructed.
struct SidebarWindow {
  UiWindow w {0, 1000, 400};
  // Empty until the constructor body, since making the entity takes an App. It is filled before
  // set_build, whose lambda reads it.
  std::optional<loom::entity::Entity<SidebarMotionRenderer>> renderer;
  int ended { 0 };

  explicit SidebarWindow(std::optional<float> width = 300.0f, bool collapsed = false) {
    w.with_app([&](App& app) { renderer = app.new_entity<SidebarMotionRenderer>([](auto&) { return SidebarMotionRenderer {}; }); });
    w.set_build([this, width, collapsed](Window&, App&) {
      SidebarMotion m(loom::element::ElementId::name("Sidebar"));
      m.renderer = renderer;
      m.default_width = width;
      m.default_collapsed = collapsed;
      m.sidebar_panel = hr::Resizable().child(named_fill("sidebar"));
      m.panels.push_back(hr::Resizable().with_id(loom::element::ElementId::name("content")).flexible(true).child(named_fill("content")));
      (void)std::move(m.resizer).on_resize_end([this](const auto&, App&) { ++ended; });
      return loom::components::div()
          .style([](loom::style::StyleRefinement& s) {
            s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
            s.size.height = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
          })
          .child(std::move(m).into_element())
          .into_element();
    });
    // Leaves the window at rest, so that the first width a test reads is the settled one.
    settle();
  }
  // Frames until nothing asks for another (at most 40, 16 ms apart).
  void settle() {
    // 40 steps of 16 ms put 640 ms on the clock, more than twice the 250 ms of a tween, so one
    // call carries a toggle to its end.
    for (int i = 0; i < 40; ++i) w.advance(16ms);
  }
  float width() {
    // A panel with no recorded bounds counts as 0, the same answer as one drawn without any width.
    const auto b = w.named("sidebar");
    return b ? b->size.width.value : 0.0f;
  }
  void toggle() {
    // The tween's start is taken from the platform clock that advance() moves, so it begins at the
    // moment of the call.
    const auto now = w.cx.platform().now();
    w.with_app([&](App& app) {
      renderer->update(app, [&](SidebarMotionRenderer& r, auto& cx) {
        r.toggle(now);
        cx.notify();
      });
    });
  }
  // Copies just the three fields the tests read. The rest of the returned renderer is at its
  // defaults and says nothing about a running tween.
  SidebarMotionRenderer state() {
    return w.with_app([&](App& app) {
      const auto& r = renderer->read(app);
      SidebarMotionRenderer copy;
      copy.width = r.width;
      copy.restore_width = r.restore_width;
      copy.collapsed = r.collapsed;
      return copy;
    });
  }
  // Presses, moves 5 px to get a drag under way, then goes to the target and lets go there. With
  // the 300 px sidebar grabbed at its edge, the pointer's x is also the width asked for: drag(300,
  // 99) asks for 99.
  void drag(float from, float to) {
    w.move_to(from, 100);
    w.input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, {loom::geometry::px(from), loom::geometry::px(100)}, {}, 1});
    w.input(loom::window::MouseMoveEvent {{loom::geometry::px(from + 5), loom::geometry::px(100)}, loom::window::MouseButton::Left, {}});
    w.input(loom::window::MouseMoveEvent {{loom::geometry::px(to), loom::geometry::px(100)}, loom::window::MouseButton::Left, {}});
    w.input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, {loom::geometry::px(to), loom::geometry::px(100)}, {}, 1});
    settle();
  }
};

TEST(SidebarMotionTest, TheWidthTweensForAQuarterSecondEachWayAndThenAsksForNoFrames) {
  SidebarWindow s;
  EXPECT_FLOAT_EQ(s.width(), 300);
  s.toggle();
  // Draws before the clock moves, so the 125 ms that follow count from the start of the tween.
  s.w.frame();
  // Half-way in time, the quadratic ease is half-way in width.
  s.w.advance(125ms);
  s.w.frame();
  EXPECT_NEAR(s.width(), 150, 30);
  // With the next step this makes 125 + 150 + 16 = 291 ms since the toggle, past the 250 ms of the
  // tween, so the width must be exactly 0.
  s.w.advance(150ms);
  s.w.advance(16ms);
  EXPECT_FLOAT_EQ(s.width(), 0);
  EXPECT_TRUE(s.state().collapsed.value_or(false));
  // Settled: a frame stepped now draws nothing new.
  s.settle();
  const auto draws = s.w.draws();
  s.w.advance(16ms);
  s.w.advance(16ms);
  EXPECT_EQ(s.w.draws(), draws);
  s.toggle();
  s.settle();
  EXPECT_FLOAT_EQ(s.width(), 300);
}

TEST(SidebarMotionTest, ASecondToggleHalfWayTurnsBackFromWhereTheWidthStands) {
  SidebarWindow s;
  s.toggle();
  s.w.frame();
  s.w.advance(125ms);
  s.w.frame();
  const float mid = s.width();
  // Stops the test unless the width is well between the ends; from 0 or 300 the checks after the
  // second toggle would prove nothing about turning back.
  ASSERT_GT(mid, 50);
  ASSERT_LT(mid, 250);
  s.toggle();
  s.w.frame();
  // 16 ms is too short for the whole way back, so the width must still be under 300. The 1 px
  // below mid is slack.
  s.w.advance(16ms);
  // Heading back up from the middle, not from 0 or 300.
  EXPECT_GE(s.width(), mid - 1);
  EXPECT_LT(s.width(), 300);
  s.settle();
  EXPECT_FLOAT_EQ(s.width(), 300);
}

TEST(SidebarMotionTest, AStartCollapsedIsShutWithoutAnimationAndOpensToTheDefault) {
  // While shut, the sidebar still holds 300 as the width to open to.
  SidebarWindow s(300.0f, true);
  EXPECT_FLOAT_EQ(s.width(), 0);
  s.toggle();
  s.settle();
  EXPECT_FLOAT_EQ(s.width(), 300);
}

TEST(SidebarMotionTest, ADragEndingBelow100PxCollapsesAndTheDroppedWidthComesBack) {
  SidebarWindow s;
  // The handle's grab area spans 296 to 305.
  s.drag(300, 99);
  EXPECT_EQ(s.ended, 1);
  EXPECT_FLOAT_EQ(s.width(), 0);
  EXPECT_FLOAT_EQ(s.state().restore_width, 99);
  s.toggle();
  s.settle();
  EXPECT_FLOAT_EQ(s.width(), 99);

  // A new window, since the first one now opens to 99. The limit is strict: 100 is not below 100,
  // so the drop stands as the stored width.
  SidebarWindow t;
  t.drag(300, 100);
  EXPECT_FLOAT_EQ(t.width(), 100) << "100 px stays open";
  EXPECT_FALSE(t.state().collapsed.value_or(false));
  EXPECT_FLOAT_EQ(t.state().width.value_or(0), 100);
}

TEST(SidebarMotionTest, PointerPositionsThatAreNoNumbersLeaveTheWidthAlone) {
  SidebarWindow s;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  s.w.move_to(300, 100);
  s.w.input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, {loom::geometry::px(300), loom::geometry::px(100)}, {}, 1});
  // An ordinary move comes first, so that the NaN positions arrive in a drag already under way.
  s.w.input(loom::window::MouseMoveEvent {{loom::geometry::px(305), loom::geometry::px(100)}, loom::window::MouseButton::Left, {}});
  s.w.input(loom::window::MouseMoveEvent {{loom::geometry::px(nan), loom::geometry::px(nan)}, loom::window::MouseButton::Left, {}});
  s.w.input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, {loom::geometry::px(nan), loom::geometry::px(nan)}, {}, 1});
  s.settle();
  // isfinite is false for NaN and for both infinities. An unset stored width counts as 0 here and
  // passes.
  EXPECT_TRUE(std::isfinite(s.width()));
  EXPECT_TRUE(std::isfinite(s.state().restore_width));
  EXPECT_TRUE(std::isfinite(s.state().width.value_or(0)));
}

TEST(SidebarMotionTest, WithoutADefaultWidthTheSidebarOpensAt0) {
  SidebarWindow s(std::nullopt);
  EXPECT_FLOAT_EQ(s.width(), 0);
  // The -1 tells a stored 0 from no width at all, which would fail.
  EXPECT_FLOAT_EQ(s.state().width.value_or(-1), 0);
}

TEST(SidebarMotionTest, TheToggleButtonsClickTogglesAndGoesNoFurther) {
  // This window has no sidebar, just the renderer entity whose collapsed state the click flips.
  // The counter goes up when a click gets as far as the enclosing div.
  UiWindow w(0);
  int below = 0;
  std::optional<loom::entity::Entity<SidebarMotionRenderer>> r;
  w.with_app([&](App& app) { r = app.new_entity<SidebarMotionRenderer>([](auto&) { return SidebarMotionRenderer {}; }); });
  w.set_build([&](Window&, App&) {
    auto b = components::button::Button::make();
    b.inner().bounds_name = "toggle";
    b.inner().click_listeners.push_back(components::sidebar::sidebar_motion::toggle_sidebar_on_click(*r));
    b.inner().tooltip = components::sidebar::sidebar_motion::toggle_sidebar_tooltip();
    return loom::components::div()
        .with_id(loom::element::ElementId::name("drag_area"))
        .on_click([&](const loom::components::ClickEvent&, Window&, App&) { ++below; })
        .child(std::move(b).icon(tabler_icons::TablerIcon::LayoutSidebar).into_element())
        .into_element();
  });
  auto [x, y] = middle(*w.named("toggle"));
  w.click(x, y);
  EXPECT_EQ(below, 0);
  EXPECT_TRUE(w.with_app([&](App& app) { return r->read(app).is_collapsed(); }));
  w.click(x, y);
  EXPECT_FALSE(w.with_app([&](App& app) { return r->read(app).is_collapsed(); }));
}

}  // namespace
}  // namespace quorvel_ui::tests
