/*
 * Drives a vertical scrollbar with pointer, wheel and clock input and checks the scroll offset,
 * the painted thumb and the thumb's state. The fixture gives one scroll handle to both the
 * scrolled content and the bar, so the layout of the content sets the range and the bar's input
 * moves the content through it. Thumb state lives in a renderer entity, held either by the test or
 * by the bar's element state. The last tests cover the handle wrapper on its own and a renderer
 * that was never configured.
 */
#include "headless/components/scrollbar/scrollbar.h"

#include <gtest/gtest.h>

#include <chrono>

#include "loom/tests/view_fixture.h"

namespace headless::components::scrollbar {
namespace {

using loom::app::App;
using loom::components::ScrollHandle;
using loom::geometry::Length;
using loom::geometry::px;
using loom::style::StyleRefinement;
using loom::tests::ViewWindow;
using loom::window::Window;

// A 200 x 100 viewport over content `content_height` tall, the strip in a
// 12 px holder to its right (x 200..212).
struct ScrollbarWindow {
  // Tracked by the content and given to the bar; this shared handle is the only link between the
  // two.
  ScrollHandle handle;
  ViewWindow view;
  // Dropped before the window's application.
  std::optional<loom::app::Entity<ScrollbarRenderer>> renderer;

  // With `own_renderer` the test holds the renderer; else the element
  // state keeps it.
  explicit ScrollbarWindow(float content_height, bool own_renderer = true) {
    *view.root = [this, content_height, own_renderer](Window&, App& app) {
      // Creating an entity needs the App, so it happens during the first draw. Later draws find
      // the renderer set and reuse it, which keeps the thumb's state across frames.
      if (!renderer && own_renderer) {
        renderer = app.new_entity<ScrollbarRenderer>([](auto&) { return ScrollbarRenderer {}; });
      }
      auto bar = Scrollbar::vertical(loom::element::ElementId::name("bar"), handle);
      if (renderer) (void)std::move(bar).renderer(*renderer);
      auto content = loom::components::div()
                         .with_id(loom::element::ElementId::name("content"))
                         .style([](StyleRefinement& s) {
                           s.size.width = Length(px(200));
                           s.size.height = Length(px(100));
                           s.overflow.y = loom::style::Overflow::Scroll;
                         })
                         .track_scroll(handle)
                         .child(loom::tests::swatch(200, content_height).into_element());
      auto holder = loom::components::div()
                        .style([](StyleRefinement& s) { s.size.height = Length(px(100)); })
                        .child(std::move(bar).into_element());
      return loom::components::div()
          .style([](StyleRefinement& s) { s.display = loom::style::Display::Flex; })
          .child(std::move(content).into_element())
          .child(std::move(holder).into_element())
          .into_element();
    };
    // The first frame lays out the content and fills in the handle's range, so input sent right
    // after construction meets a working bar.
    view.update([](Window& w, App&) { w.request_redraw(); });
    view.frame();
  }
  std::string frame() {
    view.update([](Window& w, App&) { w.request_redraw(); });
    return view.frame();
  }
  float offset_y() const { return handle.offset().y.value; }
  // Needs a fixture built with its own renderer; otherwise the optional is empty and must not be
  // dereferenced.
  ThumbState thumb() {
    ThumbState state;
    view.cx.update([&](App& app) { state = renderer->read(app).thumb_state; });
    return state;
  }
  // Pressed-button move.
  void drag_to(float x, float y) {
    view.input(loom::window::MouseMoveEvent {{px(x), px(y)}, loom::window::MouseButton::Left, {}});
  }
};

// The thumb: x 200, width 8; track 5..95 (90 px), thumb 22.5 px.
constexpr const char* kThumbAtTop = "quad 200,5 8x22.5";

// In proportion, 100 px of 10000 would give a 0.9 px thumb on the 90 px track. The minimum is 25
// px for a 100 px viewport, scaled to the track: 25 * 90 / 100 = 22.5.
TEST(Scrollbar, PaintsTheMinimumThumbAtTheTrackStart) {
  ScrollbarWindow t(10000);
  EXPECT_NE(t.frame().find(kThumbAtTop), std::string::npos) << t.frame();
}

TEST(Scrollbar, ContentThatFitsPaintsNoThumbAndIgnoresPresses) {
  ScrollbarWindow t(50);
  std::string scene = t.frame();
  // The bar's strip starts at x 200 and the content at x 0, so this prefix finds a thumb at any
  // height.
  EXPECT_EQ(scene.find("quad 200,"), std::string::npos) << scene;
  t.view.press(205, 50);
  EXPECT_EQ(t.offset_y(), 0);
}

TEST(Scrollbar, ATrackClickCentresTheThumbOnThePointer) {
  struct Case {
    float y;
    float expected;
  };
  // p = y - 5 - 11.25 clamped to [0, 67.5]; offset = -9900 * p / 67.5.
  const Case cases[] = {{90, -9900}, {50.0f, -9900 * (33.75f / 67.5f)}, {30, -9900 * (13.75f / 67.5f)}};
  // A press at 50 gives 50 - 5 - 11.25 = 33.75, half of the 67.5 px of travel, so -4950. A press
  // at 90 would give 73.75 and is held to 67.5, the very end. Each case needs a new window because
  // a press depends on where the thumb already is.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    ScrollbarWindow t(10000);
    t.view.press(205, c.y);
    t.view.release(205, c.y);
    EXPECT_FLOAT_EQ(t.offset_y(), c.expected);
  }
}

TEST(Scrollbar, DraggingTheThumbFollowsThePointerFromItsGrabOffset) {
  // The renderer kept in element state carries the drag from frame to frame.
  ScrollbarWindow t(10000, false);
  t.view.press(205, 10);  // 5 px into the thumb
  EXPECT_EQ(t.offset_y(), 0);  // a press on the thumb does not jump
  struct Step {
    float y;
    float expected;
  };
  // The thumb's start is the pointer less 5 for the track and 5 for the grab: y 55 gives 45 of
  // 67.5, an offset of -6600. Going past both ends and then back to 20 shows that the position is
  // computed afresh from the pointer, with no overshoot carried along.
  const Step steps[] = {{55, -9900 * (45 / 67.5f)}, {200, -9900}, {-50, 0}, {20, -9900 * (10 / 67.5f)}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.y);
    t.drag_to(205, s.y);
    EXPECT_FLOAT_EQ(t.offset_y(), s.expected);
  }
  t.view.release(205, 20);
  t.frame();
  float before = t.offset_y();
  // The move still reports the left button as held, so only the release can have ended the drag.
  t.drag_to(205, 80);  // released: no more dragging
  EXPECT_EQ(t.offset_y(), before);
}

TEST(Scrollbar, TheWheelOverTheStripScrolls) {
  ScrollbarWindow t(10000);
  // x 205 is beside the 200 px viewport, so the bar has to handle the wheel itself.
  t.view.wheel(205, 50, 0, -30);
  EXPECT_EQ(t.offset_y(), -30);
  t.view.input(loom::window::ScrollWheelEvent {{px(205), px(50)}, {loom::window::ScrollDelta::Kind::Pixels, 0, NAN}, {}});
  EXPECT_EQ(t.offset_y(), -30);  // a NaN delta leaves the position alone
}

TEST(Scrollbar, TheThumbHidesOneSecondAfterThePointerLastMovedInTheViewport) {
  ScrollbarWindow t(10000);
  EXPECT_NE(t.frame().find(kThumbAtTop), std::string::npos);  // unset: shown
  t.view.move_to(50, 50);
  t.view.cx.advance_clock(std::chrono::milliseconds(900));
  t.view.move_to(60, 50);  // restarts the delay
  t.view.cx.advance_clock(std::chrono::milliseconds(900));
  EXPECT_NE(t.frame().find(kThumbAtTop), std::string::npos);
  // 1900 ms have passed since the first move but exactly 1000 since the second, which is the
  // moment the thumb goes. At 900 ms it was still painted.
  t.view.cx.advance_clock(std::chrono::milliseconds(100));
  EXPECT_EQ(t.frame().find("quad 200,"), std::string::npos);
  // Outside the viewport (over the strip) the thumb stays hidden.
  t.view.move_to(205, 50);
  EXPECT_EQ(t.frame().find("quad 200,"), std::string::npos);
  t.view.move_to(10, 10);
  EXPECT_NE(t.frame().find(kThumbAtTop), std::string::npos);
}

// The thumb covers y 5..27.5, so 10 is on it and 80 is on the bare track. Pressing at 10 records a
// grab of 10 - 5 = 5. No move follows the press, so the thumb is still at the top when the button
// is released at 90, and the state returns to Ready, not Hover.
TEST(Scrollbar, ThumbStatesFollowThePointer) {
  ScrollbarWindow t(10000);
  EXPECT_EQ(t.thumb().kind, ThumbState::Kind::Ready);
  t.view.move_to(205, 10);
  EXPECT_EQ(t.thumb().kind, ThumbState::Kind::Hover);
  t.frame();
  t.view.move_to(205, 80);
  EXPECT_EQ(t.thumb().kind, ThumbState::Kind::Ready);
  t.frame();
  t.view.press(205, 10);
  EXPECT_EQ(t.thumb(), ThumbState::dragging(5));
  EXPECT_EQ(t.thumb().debug(), "Dragging(5)");
  t.frame();
  t.view.release(205, 90);
  EXPECT_EQ(t.thumb().kind, ThumbState::Kind::Ready);
  EXPECT_EQ(thumb_color(ThumbState::Kind::Hover), (color::Hsla {0, 0, 0.64f, 0.2f}));
}

TEST(ScrollbarHandle, ThreeKindsOfScrolledThing) {
  ScrollHandle plain;
  // No layout runs in this test, so the range is written by hand.
  plain.state().max_offset = {px(0), px(300)};
  ScrollbarHandle a(plain);
  a.set_offset({px(0), px(-40)});
  EXPECT_EQ(plain.offset().y.value, -40);
  // Neither coordinate is finite, and the earlier -40 must be left in place.
  a.set_offset({px(NAN), px(INFINITY)});
  EXPECT_EQ(plain.offset(), (loom::geometry::Point<loom::geometry::Pixels> {px(0), px(-40)}));
  EXPECT_EQ(a.max_offset().height.value, 300);

  uniform_list::UniformListScrollHandle list;
  ScrollbarHandle b(list);
  b.set_offset({px(0), px(-12)});
  EXPECT_EQ(list.base_handle().offset().y.value, -12);

  loom::components::ListState state(10, loom::components::ListAlignment::Top, px(0));
  ScrollbarHandle c(state);
  EXPECT_EQ(c.bounds(), (loom::geometry::Bounds<loom::geometry::Pixels> {}));  // no viewport yet
  EXPECT_EQ(c.max_offset().width.value, 0);
  c.set_offset({px(0), px(-50)});  // nothing happens without a viewport
  EXPECT_EQ(c.offset().y.value, 0);
}

TEST(ScrollbarRendererDeathTest, AnElementWithoutConfigurationStops) {
  xrenderer::ScrollbarRenderer renderer;
  // EXPECT_DEATH runs the call in a child process and matches the text against its stderr, so the
  // test program itself goes on.
  EXPECT_DEATH((void)renderer.configuration(), "Defaultable option value must be present");
}

}  // namespace
}  // namespace headless::components::scrollbar
