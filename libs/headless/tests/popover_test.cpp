/*
 * Opens real popovers in a test window and checks where they land, what opens and closes them, and
 * where the focus goes. A press on the trigger makes PopoverRoot run the content builder, whose
 * BoxContent draws itself through popover_anchor and reports its bounds through a probe. Closing
 * takes two events: Dismiss reaches the content, which answers with dismiss_completed, and then
 * the overlay goes. The first test calls the positioning function alone, without a window.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "headless/components/bounds_probe.h"
#include "headless/components/popover/anchored_element.h"
#include "headless/components/popover/popover_backdrop.h"
#include "headless/components/popover/popover_root.h"
#include "overlay_fixture.h"
#include "xlog/xlog.h"

namespace headless::components::popover {
namespace {

using loom::app::App;
using loom::element::ElementId;
using loom::geometry::Bounds;
using loom::geometry::Edges;
using loom::geometry::px;
using loom::window::MouseButton;
using loom::window::Window;
using tests::OverlayWindow;

using B = Bounds<Pixels>;

// A content of a fixed size that records where it was placed and closes at
// once on Dismiss.
struct BoxContent {
  // The link between root and content: it holds the focus handle, the placement record and the
  // renderer through which events pass.
  PopoverContentStateRc state;
  // Kept in the content, so that the forwarding of events lasts as long as the entity does.
  loom::subscription::Subscription forwarding;
  float width { 100 };
  float height { 50 };
  // Owned jointly with the test, so the last bounds can still be read after the content is gone.
  std::shared_ptr<std::optional<B>> placed;

  const PopoverContentStateRc& popover_content_state() const { return state; }
  loom::element::AnyElement render(Window& window, App& app) {
    auto s = renderer_state(state, app);
    if (!s) return loom::components::empty();
    if (s->is(PopoverEvent::Kind::Dismiss)) {
      // There is no closing animation to wait for, so the answer is given in the render that first
      // sees Dismiss. That is why a dismissal needs a drawn frame to take effect.
      emit_on_renderer(state, PopoverEvent::dismiss_completed(), app);
      return loom::components::empty();
    }
    // The closure limits the mutable borrow: both handles are copied out and the borrow ends
    // before the calls below, which use the same state again.
    auto [focus, record] = [&] {
      auto b = state->borrow_mut();
      return std::pair(b->focus_handle, b->placement);
    }();
    auto box = loom::tests::swatch(width, height)
                   .with_id(ElementId::name("box"))
                   .track_focus(focus)
                   .child(BoundsProbe::over_parent([placed = placed](const B& b, Window&, App&) { *placed = b; })
                              .into_element());
    return popover_anchor(record, popover_backdrop_from_entity(expect_root_handle(state)).into_element(),
                          std::move(box).into_element(), window);
  }
};

struct Popover {
  OverlayWindow w;
  PopoverAnchor anchor;
  // The centre, (30, 20), is where open() clicks by default.
  B trigger {{px(10), px(10)}, {px(40), px(20)}};
  float content_w { 100 };
  float content_h { 50 };
  bool build_nothing { false };
  std::shared_ptr<std::optional<B>> placed = std::make_shared<std::optional<B>>();
  // The content built most recently. It is empty until a press has opened the popover, and
  // dismiss() and last_record() rely on it being set.
  std::optional<loom::entity::Entity<BoxContent>> last;
  loom::focus::FocusHandle outside_focus;
  bool focus_outside { false };
  int builds { 0 };

  explicit Popover(PopoverAnchor a, float vw = 800, float vh = 600) : w(vw, vh), anchor(a) {
    // Created before the first draw, because scene() attaches it to the outside element.
    outside_focus = w.with_app([](App& app) { return app.focus_handle(); });
    *w.build = [this](Window&, App&) { return scene(); };
    // This draw fixes the anchor settings in the root's record. Changing `anchor` afterwards does
    // not reach it, so a test passes its settings to the constructor.
    w.redraw();
  }

  // Runs on every draw and reads the fields afresh, so a test moves the trigger by changing
  // `trigger` and drawing again. The builder holds `this`, so a Popover must not be moved.
  loom::element::AnyElement scene() {
    auto outside = loom::tests::swatch(5, 5).with_id(ElementId::name("outside")).track_focus(outside_focus);
    // The same id on every draw ties the rebuilt root to the state it kept from the draw before.
    PopoverRoot<BoxContent> root(ElementId::name("root"));
    root.style.position = loom::style::Position::Absolute;
    root.style.inset.left = loom::geometry::Length(trigger.origin.x);
    root.style.inset.top = loom::geometry::Length(trigger.origin.y);
    root.anchor = anchor;
    root.trigger = div_trigger<BoxContent>(loom::tests::swatch(trigger.size.width.value, trigger.size.height.value)
                                               .with_id(ElementId::name("trigger")));
    root.content_builder = make_content_builder<BoxContent>([this](Window&, App& app) -> std::optional<loom::entity::Entity<BoxContent>> {
      // Counted before the early return, so a refused open still shows as one call.
      ++builds;
      if (build_nothing) return std::nullopt;
      auto state = new_popover_content(app);
      last = app.new_entity<BoxContent>([&](loom::app::Context<BoxContent>& cx) {
        // The same state goes to the content and to the forwarding, so events sent to its renderer
        // reach this entity.
        return BoxContent {state, forward_renderer_events<BoxContent>(state, cx), content_w, content_h, placed};
      });
      return last;
    });
    return loom::components::div()
        .style([](loom::style::StyleRefinement& s) {
          s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
          s.size.height = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
        })
        .child(std::move(outside).into_element())
        .child(std::move(root).into_element())
        .into_element();
  }

  void open(MouseButton button = MouseButton::Left, std::optional<loom::geometry::Point<Pixels>> at = std::nullopt) {
    auto p = at.value_or(trigger.center());
    w.click(p.x.value, p.y.value, button);
    w.frame();  // the probe's bounds ask for one more frame
  }
  void dismiss() {
    w.with_app([&](App& app) { emit_on_renderer(last->read(app).state, PopoverEvent::dismiss(), app); });
    // The first frame lets the content see Dismiss and answer it; the second draws the window
    // after the closing.
    w.frame();
    w.frame();
  }
  bool focused_in_content() {
    // False also when nothing has the focus or no content was ever built.
    auto id = w.focused();
    return id && last && w.with_app([&](App& app) { return last->read(app).state->get().focus_handle.id() == *id; });
  }
};

// ---- The positioning rules alone

struct OriginCase {
  const char* name;
  // The point to which the box's `corner` is attached. With TopRight at x 100 a box 50 wide starts
  // at 50.
  Point<Pixels> point;
  Corner corner;
  float w, h;
  FitMode fit;
  // Added to the margin at the edge: for the case past the bottom, 600 - 200 - 8 - 2 gives 390.
  float inset;
  float x, y;
};

TEST(AnchoredBoxOrigin, CornerAndFitRulesInAn800By600Window) {
  const auto m8 = FitMode::clamp_with_margins(Edges<Pixels>::all(px(8)));
  // Margins apply only once the box crosses the window's edge, so x 3 stays 3 while x -20 becomes
  // 8. At the right edge clamping gives 800 - 50 = 750, margins give 742, and flipping gives 780 -
  // 50 = 730. The refused flip would start at 30 - 790 = -760, so the box is clamped to 800 - 790
  // = 10 instead. A box wider than the window keeps its left margin.
  const OriginCase cases[] = {
      {"inside stays", {px(100), px(100)}, Corner::TopLeft, 50, 50, m8, 0, 100, 100},
      {"inside a margin stays", {px(3), px(100)}, Corner::TopLeft, 50, 50, m8, 0, 3, 100},
      {"top right corner", {px(100), px(100)}, Corner::TopRight, 50, 20, FitMode::clamp(), 0, 50, 100},
      {"bottom left corner", {px(100), px(100)}, Corner::BottomLeft, 50, 20, FitMode::clamp(), 0, 100, 80},
      {"bottom right corner", {px(100), px(100)}, Corner::BottomRight, 50, 20, FitMode::clamp(), 0, 50, 80},
      {"past the right edge, clamp", {px(780), px(10)}, Corner::TopLeft, 50, 20, FitMode::clamp(), 0, 750, 10},
      {"past the right edge, margins", {px(780), px(10)}, Corner::TopLeft, 50, 20, m8, 0, 742, 10},
      {"past the bottom, margins and inset", {px(10), px(560)}, Corner::TopLeft, 50, 200, m8, 2, 10, 390},
      {"past the left edge, margins", {px(-20), px(10)}, Corner::TopLeft, 50, 20, m8, 0, 8, 10},
      {"past the top, margins", {px(10), px(10)}, Corner::BottomLeft, 50, 40, m8, 0, 10, 8},
      {"wider than the window", {px(10), px(10)}, Corner::TopLeft, 900, 20, m8, 0, 8, 10},
      {"flip right to left", {px(780), px(10)}, Corner::TopLeft, 50, 20, FitMode::flip(), 0, 730, 10},
      {"flip bottom to top", {px(10), px(590)}, Corner::TopLeft, 50, 20, FitMode::flip(), 0, 10, 570},
      {"flip both", {px(790), px(590)}, Corner::TopLeft, 50, 20, FitMode::flip(), 0, 740, 570},
      {"flip refused, clamped", {px(30), px(10)}, Corner::TopLeft, 790, 20, FitMode::flip(), 0, 10, 10},
  };
  for (const auto& c : cases) {
    auto o = anchored_box_origin(c.point, c.corner, {px(c.w), px(c.h)}, c.fit, {px(800), px(600)}, px(c.inset));
    EXPECT_FLOAT_EQ(o.x.value, c.x) << c.name;
    EXPECT_FLOAT_EQ(o.y.value, c.y) << c.name;
  }
}

// ---- On a window: trigger near each edge x anchor type -> box origin

struct PlacementCase {
  const char* name;
  PopoverAnchorType type;
  Corner corner;
  B trigger;
  MouseButton button;
  // Where the press lands. It has to lie inside the trigger, and for the Position type it is also
  // the point the box is placed from.
  float click_x, click_y;
  float x, y;
};

TEST(PopoverPlacement, TriggerNearEachEdgeByAnchorType) {
  using T = PopoverAnchorType;
  // The box is 100 by 50 in an 800 by 600 window. Below the first trigger it starts at 10 + 20 + 5
  // = 35. At the bottom edge 530 + 20 + 5 = 555 would overrun, so it moves to 600 - 50 - 8 = 542.
  // Attached from above it starts at 300 - 5 - 50 = 245. Centred it starts at (800 - 100) / 2 =
  // 350 and (600 - 50) / 2 = 275.
  const PlacementCase cases[] = {
      // Component: below the trigger's bottom-left corner, 5 px apart.
      {"component, top left", T::Component, Corner::BottomLeft, {{px(10), px(10)}, {px(40), px(20)}}, MouseButton::Left, 30, 20, 10, 35},
      // Near the right edge: moved left to 8 px from it.
      {"component, right edge", T::Component, Corner::BottomLeft, {{px(750), px(10)}, {px(40), px(20)}}, MouseButton::Left, 770, 20, 692, 35},
      // Near the bottom edge: moved up to 8 px above it, over the trigger.
      {"component, bottom edge", T::Component, Corner::BottomLeft, {{px(10), px(530)}, {px(40), px(20)}}, MouseButton::Left, 30, 540, 10, 542},
      // Attached at the top-left corner: above the trigger.
      {"component, above", T::Component, Corner::TopLeft, {{px(300), px(300)}, {px(40), px(20)}}, MouseButton::Left, 320, 310, 300, 245},
      // Attached at the bottom-right corner: right edges line up.
      {"component, bottom right", T::Component, Corner::BottomRight, {{px(300), px(300)}, {px(40), px(20)}}, MouseButton::Left, 320, 310, 240, 325},
      // Above a trigger at the top edge: pushed down to the 8 px margin.
      {"component, above at the top", T::Component, Corner::TopRight, {{px(300), px(2)}, {px(40), px(20)}}, MouseButton::Left, 320, 10, 240, 8},
      // Position: 5 px below the pointer, which stays 3 px from the left edge.
      {"position, left edge", T::Position, Corner::TopLeft, {{px(0), px(100)}, {px(40), px(20)}}, MouseButton::Right, 3, 110, 3, 115},
      {"position, bottom right", T::Position, Corner::TopLeft, {{px(760), px(580)}, {px(40), px(20)}}, MouseButton::Right, 790, 590, 692, 542},
      // A shift of 0.4 px rounds to nothing.
      {"position, fractional pointer", T::Position, Corner::TopLeft, {{px(0), px(100)}, {px(40), px(20)}}, MouseButton::Right, 3.4f, 110, 3, 115},
      {"position, bottom corner", T::Position, Corner::BottomLeft, {{px(300), px(300)}, {px(40), px(20)}}, MouseButton::Right, 310, 310, 310, 255},
      // Center: the middle of the window wherever the trigger is.
      {"center, from a corner", T::Center, Corner::TopLeft, {{px(760), px(580)}, {px(40), px(20)}}, MouseButton::Left, 780, 590, 350, 275},
      // Drawer placements are checked below.
  };
  for (const auto& c : cases) {
    PopoverAnchor a;
    a.popover_anchor_type = c.type;
    a.component_corner = c.corner;
    // Both corners are set, so one column of the table serves whichever anchor type the case uses.
    a.position_corner = c.corner;
    // Equal to the content's width, so the box and its content share the same left edge.
    a.center_width = loom::geometry::DefiniteLength::pixels(100);
    Popover p(a);
    p.trigger = c.trigger;
    // The constructor drew the trigger at its default place. Without another draw the press would
    // miss the new one.
    p.w.redraw();
    p.open(c.button, Point<Pixels> {px(c.click_x), px(c.click_y)});
    // Stops here when the popover never opened, since the lines below read through the optional.
    ASSERT_TRUE(p.placed->has_value()) << c.name;
    EXPECT_FLOAT_EQ((*p.placed)->origin.x.value, c.x) << c.name;
    EXPECT_FLOAT_EQ((*p.placed)->origin.y.value, c.y) << c.name;
  }
}

TEST(PopoverPlacement, DrawerSitsAgainstItsEdge) {
  struct Case {
    DrawerPlacement placement;
    float x, y;
  };
  // With a box of 100 by 50 the bottom drawer starts at 600 - 50 = 550 and the right one at 800 -
  // 100 = 700. No margin is kept from the edge.
  const Case cases[] = {{DrawerPlacement::Top, 0, 0}, {DrawerPlacement::Bottom, 0, 550},
                        {DrawerPlacement::Left, 0, 0}, {DrawerPlacement::Right, 700, 0}};
  for (const auto& c : cases) {
    PopoverAnchor a;
    a.popover_anchor_type = PopoverAnchorType::Drawer;
    a.drawer_placement = c.placement;
    Popover p(a);
    p.open();
    ASSERT_TRUE(p.placed->has_value());
    EXPECT_FLOAT_EQ((*p.placed)->origin.x.value, c.x) << int(c.placement);
    EXPECT_FLOAT_EQ((*p.placed)->origin.y.value, c.y) << int(c.placement);
  }
}

TEST(PopoverPlacement, CenterWidthIsTheSmallerOfTheWidthAndTheWindowLessItsMargins) {
  PopoverAnchor a;
  a.popover_anchor_type = PopoverAnchorType::Center;
  a.center_width = loom::geometry::DefiniteLength::rems(40);
  // Taken off on both sides: 600 - 2 × 24 leaves 552, which is less than the requested 40 rems.
  a.center_px = px(24);
  Popover p(a, 600, 400);
  p.content_w = 1000;  // the box, not the content, is measured: see its parent
  p.open();
  ASSERT_TRUE(p.placed->has_value());
  // The 1000 px content overflows a box of 552 px starting 24 px in.
  EXPECT_FLOAT_EQ((*p.placed)->origin.x.value, 24);
}

// ---- Opening and closing

PopoverAnchor of(PopoverAnchorType type) {
  PopoverAnchor a;
  a.popover_anchor_type = type;
  return a;
}

// Returns a copy of the record, so a test can check it after the update has ended. The popover
// must have been opened before.
PopoverAnchor last_record(Popover& p, App& app) { return p.last->read(app).state->get().placement->get(); }

TEST(PopoverRootTest, ARightPressOnAComponentTriggerOpensAndRecordsThePointer) {
  Popover p(of(PopoverAnchorType::Component));
  xlog::ScopedCapture capture;
  // Inside the trigger but away from its centre, so the recorded point can only be that of the
  // press. It is recorded even though this anchor type is not placed by the pointer.
  p.open(MouseButton::Right, Point<Pixels> {px(20), px(25)});
  EXPECT_EQ(p.w.overlay_count(), 1u);
  auto record = p.w.with_app([&](App& app) { return last_record(p, app); });
  EXPECT_FLOAT_EQ(record.position_point.x.value, 20);
  EXPECT_FLOAT_EQ(record.position_point.y.value, 25);
  EXPECT_TRUE(capture.contains("headless::components::popover::popover_root::popover_root_like", "is_button_right=true"));
}

TEST(PopoverRootTest, ALeftPressOnAPositionTriggerDoesNothing) {
  Popover p(of(PopoverAnchorType::Position));
  p.open(MouseButton::Left);
  // The builder is not even asked, so the press is turned away before any content is made.
  EXPECT_EQ(p.builds, 0);
  EXPECT_EQ(p.w.overlay_count(), 0u);
}

TEST(PopoverRootTest, APressBesideTheTriggerDoesNothing) {
  Popover p(of(PopoverAnchorType::Component));
  p.open(MouseButton::Left, Point<Pixels> {px(300), px(300)});
  EXPECT_EQ(p.builds, 0);
}

TEST(PopoverRootTest, ABuilderReturningNothingLeavesItClosed) {
  Popover p(of(PopoverAnchorType::Component));
  p.build_nothing = true;
  p.open();
  // Unlike the two tests above, the press is accepted here and the builder runs; its empty answer
  // is what keeps the overlay from opening.
  EXPECT_EQ(p.builds, 1);
  EXPECT_EQ(p.w.overlay_count(), 0u);
}

TEST(PopoverRootTest, FocusMovesInAndComesBackToThePreviousElement) {
  Popover p(of(PopoverAnchorType::Component));
  // Has to happen before opening, because closing gives the focus back to whatever held it at that
  // moment.
  p.w.t.update([&](Window& w, App& app) { w.focus(p.outside_focus, app); });
  p.w.frame();
  p.open();
  EXPECT_TRUE(p.focused_in_content());
  p.dismiss();
  EXPECT_EQ(p.w.overlay_count(), 0u);
  EXPECT_EQ(p.w.focused(), p.outside_focus.id());
}

TEST(PopoverRootTest, ClosingAPopoverOpenedWithoutFocusLeavesNothingFocused) {
  Popover p(of(PopoverAnchorType::Component));
  p.open();
  EXPECT_TRUE(p.focused_in_content());
  p.dismiss();
  // With no earlier focus to return to, the focus is cleared and does not stay on the content that
  // has gone.
  EXPECT_EQ(p.w.focused(), std::nullopt);
}

TEST(PopoverRootTest, ABackdropClickClosesAndTheBackdropBlocksWhatLiesBelow) {
  Popover p(of(PopoverAnchorType::Component));
  p.open();
  ASSERT_EQ(p.w.overlay_count(), 1u);
  // The trigger lies under the backdrop: this press closes, it does not reopen.
  p.w.click(30, 20);
  p.w.frame();
  EXPECT_EQ(p.w.overlay_count(), 0u);
  // Still one build: the press reached the backdrop and not the trigger underneath.
  EXPECT_EQ(p.builds, 1);
}

TEST(PopoverRootTest, AnchorSettingsChangedAfterTheFirstFrameDoNotReachTheRecord) {
  Popover p(of(PopoverAnchorType::Component));
  // The constructor has already drawn once with Component, so this change comes too late for the
  // record.
  p.anchor.popover_anchor_type = PopoverAnchorType::Center;
  p.w.redraw();
  p.open();
  auto record = p.w.with_app([&](App& app) { return last_record(p, app); });
  EXPECT_EQ(record.popover_anchor_type, PopoverAnchorType::Component);
  // The trigger's bounds are refreshed every frame.
  EXPECT_FLOAT_EQ(record.component_bounds.origin.x.value, 10);
  EXPECT_FLOAT_EQ(record.component_bounds.size.width.value, 40);
}

TEST(PopoverRootTest, ACompletedDismissAfterTheWindowClosedFailsQuietly) {
  Popover p(of(PopoverAnchorType::Component));
  p.open();
  // Taken while the window is still open; through this handle the event can be sent later without
  // the window.
  auto renderer = p.w.with_app([&](App& app) { return *p.last->read(app).state->get().renderer; });
  xlog::ScopedCapture capture;
  p.w.t.platform_window().simulate_close();
  p.w.with_app([&](App& app) {
    // Sent straight to the renderer, because the content is no longer drawn and so cannot answer a
    // Dismiss itself.
    renderer.update(app, [](PopoverContentRenderer&, auto& cx) { cx.emit(PopoverEvent::dismiss_completed()); });
  });
  EXPECT_TRUE(capture.contains("headless::components::popover::popover_root::popover_root_like", "window is released"));
}

TEST(PopoverRootTest, TwoRootsKeepSeparateRenderersAndOverlays) {
  OverlayWindow w;
  // Contents in the order they were opened. Holding the entities here keeps the first one's record
  // readable after its popover has closed.
  std::vector<loom::entity::Entity<BoxContent>> made;
  auto placed = std::make_shared<std::optional<B>>();
  *w.build = [&](Window&, App&) {
    // The row sets the triggers side by side, the first over x 0 to 40 and the second over 40 to
    // 80, which is why the clicks below use 20 and 60.
    auto row = loom::components::div().style([](loom::style::StyleRefinement& s) { s.display = loom::style::Display::Flex; });
    for (const char* key : {"a", "b"}) {
      // Only the roots' ids differ. Both triggers are called "trigger", so the root's id is what
      // keeps their states apart.
      PopoverRoot<BoxContent> root(ElementId::name(xstd::SharedString(std::string(key))));
      root.anchor = of(PopoverAnchorType::Component);
      root.trigger = div_trigger<BoxContent>(loom::tests::swatch(40, 20).with_id(ElementId::name("trigger")));
      // Runs on a later press, after the loop has ended, so it may refer only to things that live
      // as long as the test, such as `made` and `placed`. Using `key` or `root` by reference here
      // would dangle.
      root.content_builder = make_content_builder<BoxContent>([&](Window&, App& app) -> std::optional<loom::entity::Entity<BoxContent>> {
        auto state = new_popover_content(app);
        made.push_back(app.new_entity<BoxContent>([&](loom::app::Context<BoxContent>& cx) {
          return BoxContent {state, forward_renderer_events<BoxContent>(state, cx), 10, 10, placed};
        }));
        return made.back();
      });
      row.children.push_back(std::move(root).into_element());
    }
    return std::move(row).into_element();
  };
  w.redraw();
  w.click(20, 10);
  ASSERT_EQ(made.size(), 1u);
  // The second opens over the first's backdrop only through its own trigger:
  // open it from code, as a second popover of the same window would be.
  w.with_app([&](App& app) { emit_on_renderer(made[0].read(app).state, PopoverEvent::dismiss(), app); });
  // Two frames, as in Popover::dismiss: one for the content to answer, one to draw without the
  // overlay.
  w.frame();
  w.frame();
  EXPECT_EQ(w.overlay_count(), 0u);
  w.click(60, 10);
  // Exactly one more, so the press on the second trigger did not also run the first root's
  // builder.
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(w.overlay_count(), 1u);
  auto a_record = w.with_app([&](App& app) { return made[0].read(app).state->get().placement->get(); });
  auto b_record = w.with_app([&](App& app) { return made[1].read(app).state->get().placement->get(); });
  EXPECT_FLOAT_EQ(a_record.component_bounds.origin.x.value, 0);
  // Each record keeps its own trigger's bounds. With a shared record both would show the same x.
  EXPECT_FLOAT_EQ(b_record.component_bounds.origin.x.value, 40);
}

}  // namespace
}  // namespace headless::components::popover
