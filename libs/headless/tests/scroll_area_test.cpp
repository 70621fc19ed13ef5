/*
 * Checks which wheel axes a scroll area claims at given offsets, and how it fills its parent,
 * draws its thumbs and scrolls inside a drawn window. Most of the window tests go through a
 * fixture whose root closure rebuilds the element tree from the fixture's fields on each frame, so
 * a test changes a field, draws, and only then looks at the effect. Results are read in two ways:
 * offsets, bounds and maximum offsets from the scroll handle, and painted rectangles from the
 * scene text, where a rectangle reads "quad x,y WxH".
 */
#include "headless/components/scroll_area/scroll_area.h"

#include <gtest/gtest.h>

#include "loom/tests/view_fixture.h"

namespace headless::components::scroll_area {
namespace {

using loom::app::App;
using loom::geometry::Length;
using loom::geometry::Pixels;
using loom::geometry::px;
using loom::style::StyleRefinement;
using loom::tests::ViewWindow;
using loom::window::HitboxBlocking;
using loom::window::Window;

// An axis is claimed only while its offset lies between minus the maximum and 0. With a maximum of
// 100 x 200, a y of -300 is past the end, so a two-axis area at x 0 claims x alone; moving x to
// 10, above 0, leaves nothing to claim and the wheel passes through. NaN counts as out of range
// too.
TEST(ScrollArea, CaptureByAxis) {
  struct Case {
    ScrollAxis axis;
    float x;
    float y;
    HitboxBlocking expected;
  };
  // Max offsets 100 x 200.
  const Case cases[] = {
      {ScrollAxis::Both, 0, 0, HitboxBlocking::BlockScroll},
      {ScrollAxis::Vertical, 0, -50, HitboxBlocking::BlockScrollY},
      {ScrollAxis::Horizontal, -50, 0, HitboxBlocking::BlockScrollX},
      {ScrollAxis::Both, 0, -300, HitboxBlocking::BlockScrollX},  // y out of range
      {ScrollAxis::Both, 10, -300, HitboxBlocking::PassThrough},
      {ScrollAxis::Vertical, 0, NAN, HitboxBlocking::PassThrough},
  };
  for (const auto& c : cases) {
    // The label is the expected blocking mode, so the two PassThrough rows, and the two
    // BlockScrollX rows, carry the same trace.
    SCOPED_TRACE(static_cast<int>(c.expected));
    EXPECT_EQ(scroll_capture(c.axis, {px(c.x), px(c.y)}, {px(100), px(200)}), c.expected);
  }
  // -0 is below +0 in total order: still in range of a zero maximum.
  EXPECT_EQ(scroll_capture(ScrollAxis::Vertical, {px(0), px(-0.0f)}, {px(0), px(0)}), HitboxBlocking::BlockScrollY);
}

// An area in a 200 x 100 parent over content `w` x `h`; optionally an
// inner vertical area 100 px tall inside the content.
struct AreaWindow {
  float content_w;
  float content_h;
  ScrollAxis axis;
  // Both handles are read by the root closure on each frame, so replacing one takes effect at the
  // next draw, not at once.
  loom::components::ScrollHandle given;
  // Set this after construction and draw again: the constructor's own frames are drawn without the
  // inner area.
  bool nested = false;
  loom::components::ScrollHandle inner;
  ViewWindow view;

  // The root closure captures `this`, so an AreaWindow must stay where it was built; copying or
  // moving it would leave the closure pointing at the old object. Two frames are drawn here, so a
  // test starts with the handle already carrying the bounds and maximum offset of a finished
  // layout.
  AreaWindow(float w, float h, ScrollAxis a = ScrollAxis::Both) : content_w(w), content_h(h), axis(a) {
    *view.root = [this](Window&, App&) {
      ScrollArea area(loom::element::ElementId::name("area"));
      area.style().size.width = Length(px(50));  // loses to the forced 100 %
      auto content = loom::tests::swatch(content_w, content_h);
      if (nested) {
        ScrollArea inner_area(loom::element::ElementId::name("inner"));
        (void)std::move(inner_area).with_axis(ScrollAxis::Vertical).scroll_handle(inner).child(
            loom::tests::swatch(100, 1000).into_element());
        // The holder gives the inner area a definite 100 x 100 to fill, which leaves its 1000 px
        // of content 900 px to scroll.
        auto holder = loom::components::div().style([](StyleRefinement& s) {
          s.size.width = Length(px(100));
          s.size.height = Length(px(100));
        });
        holder.children.push_back(std::move(inner_area).into_element());
        content.children.push_back(std::move(holder).into_element());
      }
      (void)std::move(area).with_axis(axis).scroll_handle(given).child(std::move(content).into_element());
      auto parent = loom::components::div().style([](StyleRefinement& s) {
        s.size.width = Length(px(200));
        s.size.height = Length(px(100));
      });
      parent.children.push_back(std::move(area).into_element());
      return std::move(parent).into_element();
    };
    frame();
    frame();
  }
  std::string frame() {
    // The redraw is requested first because a test may have changed only plain fields, which the
    // window does not observe.
    view.update([](Window& w, App&) { w.request_redraw(); });
    return view.frame();
  }
};

TEST(ScrollArea, FillsItsParentAndShowsBothScrollbars) {
  AreaWindow t(400, 400);
  std::string scene = t.frame();
  EXPECT_EQ(t.given.bounds().size.width.value, 200);  // the forced 100 % wins
  EXPECT_EQ(t.given.bounds().size.height.value, 100);
  // Content less viewport: 400 - 200 = 200 across and 400 - 100 = 300 down.
  EXPECT_EQ(t.given.max_offset(), (loom::geometry::Size<Pixels> {px(200), px(300)}));
  // Each strip is 12 px thick, so the thumbs start at 200 - 12 = 188 and 100 - 12 = 88. The track
  // loses 5 px at both ends: the vertical thumb is 90 * 100 / 400 = 22.5 px long, the horizontal
  // one 190 * 200 / 400 = 95 px.
  EXPECT_NE(scene.find("quad 188,5 8x22.5"), std::string::npos) << scene;  // vertical thumb
  EXPECT_NE(scene.find("quad 5,88 95x8"), std::string::npos) << scene;   // horizontal thumb
}

TEST(ScrollArea, AVerticalAreaShowsOnlyTheVerticalScrollbar) {
  AreaWindow t(400, 400, ScrollAxis::Vertical);
  std::string scene = t.frame();
  EXPECT_NE(scene.find("quad 188,5 8x22.5"), std::string::npos) << scene;
  // A horizontal thumb is 8 px tall, so its line would end in "x8"; the vertical one ends in its
  // length and cannot match.
  EXPECT_EQ(scene.find("x8\n"), std::string::npos) << scene;
}

TEST(ScrollArea, ContentOfFullWidthFillsTheViewport) {
  ViewWindow view;
  *view.root = [](Window&, App&) {
    ScrollArea area(loom::element::ElementId::name("area"));
    auto row = loom::tests::swatch(0, 500);
    // Replaces the swatch's width of 0 by a share of its container. The expected 200 px can
    // therefore only come from the viewport passing its width down, while the 500 px height stays
    // unclipped in the quad's own bounds.
    row.interactivity.base_style->size.width = Length(loom::geometry::DefiniteLength::fraction(1.0f));
    (void)std::move(area).with_axis(ScrollAxis::Vertical).child(std::move(row).into_element());
    auto parent = loom::components::div().style([](StyleRefinement& s) {
      s.size.width = Length(px(200));
      s.size.height = Length(px(100));
    });
    parent.children.push_back(std::move(area).into_element());
    return std::move(parent).into_element();
  };
  view.update([](Window& w, App&) { w.request_redraw(); });
  std::string scene = view.frame();
  EXPECT_NE(scene.find("quad 0,0 200x500"), std::string::npos) << scene;
}

// A row of a shrinkable box (300 px wide by default) and a fixed 120 px one:
// a vertical area holds it to its 200 px, so the first box gives way and
// the second ends at the right edge; an area that also scrolls sideways
// lets the row keep its 420 px and scroll by the 220 px past the edge.
TEST(ScrollArea, AVerticalAreaHoldsItsContentToTheViewportsWidth) {
  struct Case {
    ScrollAxis axis;
    const char* fixed_box;
    float max_x;
  };
  const Case cases[] = {
      {ScrollAxis::Vertical, "quad 80,0 120x20", 0},
      {ScrollAxis::Both, "quad 0,0 300x20", 220},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.axis));
    // Declared before the view, so it is destroyed after the view whose root closure refers to it.
    loom::components::ScrollHandle handle;
    ViewWindow view;
    *view.root = [&](Window&, App&) {
      auto shrinking = loom::tests::swatch(300, 20);
      shrinking.interactivity.base_style->min_size.width = Length(px(0));
      auto row = loom::components::div().style([](StyleRefinement& s) { s.display = loom::style::Display::Flex; });
      row.children.push_back(std::move(shrinking).into_element());
      auto fixed = loom::tests::swatch(120, 20, loom::tests::gray(0.2f));
      // Without shrink on this box the first one takes the whole shortfall: 300 + 120 - 200 = 220,
      // so it ends up 80 px wide and this box starts at x 80. When the area also scrolls sideways,
      // the same 220 px become the maximum offset instead.
      fixed.interactivity.base_style->flex_shrink = 0.0f;
      row.children.push_back(std::move(fixed).into_element());
      ScrollArea area(loom::element::ElementId::name("area"));
      (void)std::move(area).with_axis(c.axis).scroll_handle(handle).child(std::move(row).into_element());
      auto parent = loom::components::div().style([](StyleRefinement& s) {
        s.size.width = Length(px(200));
        s.size.height = Length(px(100));
      });
      parent.children.push_back(std::move(area).into_element());
      return std::move(parent).into_element();
    };
    view.update([](Window& w, App&) { w.request_redraw(); });
    (void)view.frame();
    view.update([](Window& w, App&) { w.request_redraw(); });
    std::string scene = view.frame();
    EXPECT_NE(scene.find(c.fixed_box), std::string::npos) << scene;
    EXPECT_EQ(handle.max_offset().width.value, c.max_x);
  }
}

TEST(ScrollArea, TheWheelScrollsTheViewport) {
  AreaWindow t(200, 400, ScrollAxis::Vertical);
  // The content leaves 300 px to scroll, so -60 arrives unclamped, and it must survive the redraw
  // that follows.
  t.view.wheel(50, 50, 0, -60);
  t.frame();
  EXPECT_EQ(t.given.offset().y.value, -60);
}

TEST(ScrollArea, AnInnerAreaCapturesTheWheelAxisItScrolls) {
  AreaWindow t(200, 400, ScrollAxis::Vertical);
  t.nested = true;
  t.frame();
  t.frame();
  // The point lies over both areas, and the outer one also has room to scroll (400 px of content
  // in 100 px). Its offset staying 0 shows that one wheel event is not applied twice.
  t.view.wheel(50, 50, 0, -60);
  t.frame();
  EXPECT_EQ(t.inner.offset().y.value, -60);
  EXPECT_EQ(t.given.offset().y.value, 0);
}

TEST(ScrollArea, ALaterHandleGivesWayToTheKeptOne) {
  AreaWindow t(200, 400, ScrollAxis::Vertical);
  // This copy shares its state with the handle used by the frames already drawn. The area keeps
  // scrolling that one, so the wheel shows up here and the replacement handle stays at 0.
  loom::components::ScrollHandle first = t.given;
  t.given = loom::components::ScrollHandle();
  t.frame();
  t.view.wheel(50, 50, 0, -40);
  t.frame();
  EXPECT_EQ(first.offset().y.value, -40);
  EXPECT_EQ(t.given.offset().y.value, 0);
}

}  // namespace
}  // namespace headless::components::scroll_area
