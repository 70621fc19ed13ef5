/*
 * Runs toasts in a test window with a stepped clock and checks which are shown, where, and when
 * they leave. A toast is built from shared state and pushed to the toaster; its content holds a
 * probe that writes its painted bounds into a map by name. Events are sent through the toast's
 * event target, or come from its timer or close button. A dismiss starts the closing animation,
 * and its completion takes the toast off the list, so tests must run frames in between.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless/components/bounds_probe.h"
#include "headless/components/toaster/toaster.h"
#include "overlay_fixture.h"
#include "xlog/xlog.h"

namespace headless::components::toaster {
namespace {

using namespace std::chrono_literals;
using loom::app::App;
using loom::element::ElementId;
using loom::geometry::Bounds;
using loom::geometry::Pixels;
using loom::window::Window;
using popover::PopoverEvent;
using tests::OverlayWindow;

// The log target that the captured messages are looked up under; it must match the one the toaster
// logs with.
constexpr const char* kTarget = "headless::components::toaster::toaster::toaster";

// Where each toast's 100 × 20 content was placed in the last frame, by id.
using Seen = std::shared_ptr<std::map<std::string, Bounds<Pixels>>>;

// The build callback captures this, so the window must stay where it was constructed. The toaster
// lies over a clickable surface, whose click count shows whether a click went through a toast.
struct ToasterWindow {
  OverlayWindow w;
  loom::entity::Entity<Toaster> toaster;
  Seen seen = std::make_shared<std::map<std::string, Bounds<Pixels>>>();
  int clicks_below { 0 };
  std::vector<loom::entity::Entity<Toast>> made;

  // The toaster must exist before the callback is set, since each redraw reads it; the redraw at
  // the end draws the first frame.
  explicit ToasterWindow(ToastPlacement placement = ToastPlacement::TopRight) {
    toaster = w.with_app([&](App& app) { return Toaster::new_entity(placement, app); });
    *w.build = [this](Window&, App&) {
      // The window's own content first; the toaster comes after it.
      auto below = loom::tests::swatch(800, 600).with_id(ElementId::name("below")).on_click(
          [this](const loom::components::ClickEvent&, Window&, App&) { ++clicks_below; });
      return loom::components::div()
          .child(std::move(below).into_element())
          .child(loom::components::AnyView::from(toaster).into_element())
          .into_element();
    };
    w.redraw();
  }

  // The name is the key of the recorded bounds, while the id is what the toaster removes by. They
  // are separate so that two toasts can share an id and still be told apart on screen.
  loom::entity::Entity<Toast> make(const std::string& name, std::optional<ToastDuration> duration = std::nullopt,
                                   bool close_button = false, std::optional<std::string> id = std::nullopt) {
    return w.with_app([&](App& app) {
      auto state = SharedCell<ToastState>::make();
      {
        // The inner block ends this mutable borrow before the state is handed to the new toast,
        // which may need to borrow it.
        auto s = state->borrow_mut();
        s->event_target.set(app.new_entity<ToastElementRenderer>([](auto&) { return ToastElementRenderer {}; }));
        // The tween lasts 0.15 s; the animation tests take their half-way point from it.
        s->motion_value.set(app.new_entity<motion::MotionValue>(
            [](auto&) { return motion::MotionValue(0, motion::ease_in_out_tween(0.15f)); }));
        s->toast_id = ElementId::name(xstd::SharedString(id.value_or(name)));
        s->duration = duration;
        // Captures the shared map by value, so the content can outlive this call and still write
        // to the map that the tests read.
        s->content = std::make_shared<const std::function<loom::element::AnyElement(Window&, App&)>>(
            [seen = seen, name](Window&, App&) {
              return loom::tests::swatch(100, 20)
                  .child(BoundsProbe::over_parent([seen, name](const Bounds<Pixels>& b, Window&, App&) { (*seen)[name] = b; })
                             .into_element())
                  .into_element();
            });
        if (close_button) {
          s->close_button = std::make_shared<const std::function<button::Button(Window&, App&)>>([](Window&, App&) {
            return button::Button::make(ElementId::name("close")).child(loom::tests::swatch(10, 10).into_element());
          });
        }
      }
      auto toast = Toast::new_entity(state, app);
      made.push_back(toast);
      return toast;
    });
  }
  void push(const loom::entity::Entity<Toast>& toast) {
    w.with_app([&](App& app) { toaster.update(app, [&](Toaster& t, auto& cx) { t.push_toast(toast, cx); }); });
  }
  // Sends the event from the entity held in the toast's state, so it takes the toast's own
  // subscription route instead of setting the phase directly.
  void emit(const loom::entity::Entity<Toast>& toast, PopoverEvent event) {
    w.with_app([&](App& app) {
      auto target = toast.read(app).state->get().event_target.get();
      target.update(app, [&](ToastElementRenderer&, auto& cx) { cx.emit(event); });
    });
  }
  // Frames until the animations rest.
  void settle() {
    // 14 frames of 16 ms make 224 ms, longer than the 150 ms tween, with frames left over for the
    // removal that follows it.
    for (int i = 0; i < 14; ++i) w.advance(16ms);
  }
  // The ids shown in the last frame, top to bottom.
  std::vector<std::string> shown() {
    // The probes add entries but remove none. Without clearing the map first, toasts that have
    // left would still be listed.
    seen->clear();
    w.redraw();
    std::vector<std::pair<float, std::string>> order;
    for (const auto& [name, b] : *seen) order.emplace_back(b.origin.y.value, name);
    // Sorts by the top edge, with the name deciding between equal positions.
    std::sort(order.begin(), order.end());
    std::vector<std::string> out;
    for (auto& [y, name] : order) out.push_back(name);
    return out;
  }
  // Counts the toaster's whole list, including toasts that are held back and not drawn.
  std::size_t count() {
    return w.with_app([&](App& app) { return toaster.read(app).toasts.read(app).toasts.size(); });
  }
};

// A view shown in a toast's place: the toast inside a 300 px wide frame
// whose painted bounds are recorded.
struct FramedToast {
  // The bounds live behind a shared pointer, so the test can read them after the view has been
  // moved into its entity. They stay empty until the first paint.
  loom::entity::Entity<Toast> toast;
  std::shared_ptr<std::optional<Bounds<Pixels>>> framed;
  loom::element::AnyElement render(Window&, App&) {
    return loom::components::div()
        .style([](loom::style::StyleRefinement& s) { s.size.width = loom::geometry::Length(loom::geometry::px(300)); })
        .child(loom::components::AnyView::from(toast).into_element())
        .child(BoundsProbe::over_parent([framed = framed](const Bounds<Pixels>& b, Window&, App&) { *framed = b; })
                   .into_element())
        .into_element();
  }
};

// The view changes how the toast is drawn, not how it lives: the dismiss is sent to the toast
// itself, and the view has to go with it.
TEST(ToasterTest, AToastPushedWithAViewIsShownThroughItAndLeavesAsItself) {
  ToasterWindow t(ToastPlacement::TopLeft);
  auto a = t.make("A");
  auto framed = std::make_shared<std::optional<Bounds<Pixels>>>();
  t.w.with_app([&](App& app) {
    auto view = app.new_entity<FramedToast>([&](auto&) { return FramedToast {a, framed}; });
    t.toaster.update(app, [&](Toaster& toaster, auto& cx) {
      toaster.push_toast(a, loom::components::AnyView::from(view), cx);
    });
  });
  t.settle();
  EXPECT_EQ(t.shown(), std::vector<std::string> {"A"});
  ASSERT_TRUE(framed->has_value());
  EXPECT_FLOAT_EQ((*framed)->size.width.value, 300);
  t.emit(a, PopoverEvent::dismiss());
  t.settle();
  EXPECT_EQ(t.count(), 0u);
  EXPECT_TRUE(t.shown().empty());
}

TEST(ToasterTest, SevenToastsShowTheFiveNewestOldestOnTopForEveryPlacement) {
  // Casts 0 to 5 to the six placements. The order on screen must be the same for top and bottom
  // ones.
  for (std::uint8_t p = 0; p < 6; ++p) {
    ToasterWindow t(static_cast<ToastPlacement>(p));
    std::vector<loom::entity::Entity<Toast>> toasts;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G"}) {
      toasts.push_back(t.make(name));
      t.push(toasts.back());
    }
    t.settle();
    EXPECT_EQ(t.shown(), (std::vector<std::string> {"C", "D", "E", "F", "G"})) << int(p);
    t.emit(toasts[2], PopoverEvent::dismiss());
    t.settle();
    EXPECT_EQ(t.count(), 6u) << int(p);
    // Dismissing "C" frees a place, and the next older toast, "B", comes back at the top. "A"
    // remains on the list but hidden, hence a count of 6 with five shown.
    EXPECT_EQ(t.shown(), (std::vector<std::string> {"B", "D", "E", "F", "G"})) << int(p);
  }
}

TEST(ToasterTest, ThePlacementPinsTheColumnInsideAnEightPixelPadding) {
  struct Case {
    ToastPlacement placement;
    float x, y;
  };
  // The values follow from an 800 × 600 window and 100 × 20 content: the right edge gives 800 - 8
  // - 100 = 692, the centre (800 - 100) / 2 = 350, and the bottom 600 - 8 - 20 = 572.
  const Case cases[] = {{ToastPlacement::TopLeft, 8, 8},       {ToastPlacement::TopCenter, 350, 8},
                        {ToastPlacement::TopRight, 692, 8},    {ToastPlacement::BottomRight, 692, 572},
                        {ToastPlacement::BottomCenter, 350, 572}, {ToastPlacement::BottomLeft, 8, 572}};
  for (const auto& c : cases) {
    ToasterWindow t(c.placement);
    t.push(t.make("A"));
    t.settle();
    t.shown();
    ASSERT_TRUE(t.seen->count("A"));
    EXPECT_FLOAT_EQ(t.seen->at("A").origin.x.value, c.x) << int(c.placement);
    EXPECT_FLOAT_EQ(t.seen->at("A").origin.y.value, c.y) << int(c.placement);
  }
}

TEST(ToasterTest, AnEmptyToasterLogsNoToasts) {
  // The capture must begin before the window is built, because the constructor already draws the
  // frame that logs the message.
  xlog::ScopedCapture capture;
  ToasterWindow t;
  EXPECT_TRUE(capture.contains(kTarget, "toast_entities.len=0"));
}

// Each kind of event is stored as the last event, whatever it means. Dismiss comes last and no
// frames are run after it, so the closing animation cannot finish and the toast is still listed.
TEST(ToasterTest, ADismissAloneLeavesTheListAndEveryEventBecomesThePhase) {
  ToasterWindow t;
  auto a = t.make("A");
  t.push(a);
  t.settle();
  for (auto kind : {PopoverEvent::Kind::Custom, PopoverEvent::Kind::Initial, PopoverEvent::Kind::Dismiss}) {
    t.emit(a, PopoverEvent {kind, "x"});
    EXPECT_EQ(t.w.with_app([&](App& app) { return a.read(app).state->get().last_event.kind; }), kind);
  }
  EXPECT_EQ(t.count(), 1u);
}

// The event is sent to "B" alone, yet "A" goes too because removal compares ids. "C" shows that
// other ids are left alone.
TEST(ToasterTest, OneCompletedDismissRemovesEveryToastWithThatId) {
  ToasterWindow t;
  auto a = t.make("A", std::nullopt, false, "same");
  auto b = t.make("B", std::nullopt, false, "same");
  auto c = t.make("C");
  t.push(a);
  t.push(b);
  t.push(c);
  t.emit(b, PopoverEvent::dismiss_completed());
  EXPECT_EQ(t.count(), 1u);
  EXPECT_EQ(t.shown(), std::vector<std::string> {"C"});
}

TEST(ToasterTest, AZeroDurationToastIsDismissedAtOnceAndLeavesAfterItsFade) {
  ToasterWindow t;
  xlog::ScopedCapture capture;
  auto a = t.make("A", ToastDuration {0, 0});
  t.push(a);
  EXPECT_TRUE(capture.contains(kTarget, "toast_timeout=Some(0s)"));
  // Lets the pending timer task run without moving the clock; a zero timeout is due at once. The
  // toast still has to fade, so it is counted out after settle.
  t.w.t.cx.platform().run_until_parked();
  EXPECT_TRUE(capture.contains(kTarget, "dismiss, toast_id=Name(\"A\")"));
  t.settle();
  EXPECT_EQ(t.count(), 0u);
}

// The timeout is 2.5 s. Even if the frames of both settle calls count, the first check comes at 2
// + 2 × 0.224 = 2.448 s, just short of it. The next 600 ms pass the limit on either reckoning.
TEST(ToasterTest, ATimedToastLeavesWhenItsTimerRunsOut) {
  ToasterWindow t;
  t.push(t.make("A", ToastDuration {2, 500'000'000}));
  t.settle();
  t.w.t.cx.platform().advance_clock(2s);
  t.settle();
  EXPECT_EQ(t.count(), 1u);
  t.w.t.cx.platform().advance_clock(600ms);
  t.settle();
  EXPECT_EQ(t.count(), 0u);
}

TEST(ToastTest, ATopToastSlidesInFromAboveAndAClosingBottomToastGoesDown) {
  ToasterWindow top(ToastPlacement::TopRight);
  top.push(top.make("A"));
  ASSERT_TRUE(top.seen->count("A"));
  // The slide starts 45 px above the resting place, so y is 8 - 45 = -37 in the first frame. No
  // settle may come before this check.
  EXPECT_FLOAT_EQ(top.seen->at("A").origin.y.value, 8 - 45);  // u = 0
  top.settle();
  EXPECT_FLOAT_EQ(top.seen->at("A").origin.y.value, 8);

  ToasterWindow bottom(ToastPlacement::BottomCenter);
  auto b = bottom.make("B");
  bottom.push(b);
  bottom.settle();
  EXPECT_FLOAT_EQ(bottom.seen->at("B").origin.y.value, 572);
  bottom.emit(b, PopoverEvent::dismiss());
  // Draws a frame before the clock moves, so that the closing animation starts from here and 75 ms
  // is half of its 150 ms.
  bottom.w.frame();
  bottom.w.advance(75ms);  // u = 0.5, shown at the next frame
  bottom.w.advance(1ms);
  // The ease-in-out curve is at its middle at half time, so the toast has gone half of 45 px down:
  // 572 + 22.5 = 594.5. The x position must not change.
  EXPECT_NEAR(bottom.seen->at("B").origin.y.value, 572 + 22.5, 0.5);
  EXPECT_FLOAT_EQ(bottom.seen->at("B").origin.x.value, 350);
}

TEST(ToastTest, TheCloseButtonClosesWithoutClickingWhatLiesBelow) {
  ToasterWindow t(ToastPlacement::TopLeft);
  auto a = t.make("A", std::nullopt, true);
  t.push(a);
  t.settle();
  // The row: 100 px of content, a 0.5 rem gap, then the 10 × 10 button.
  const auto content = t.seen->at("A");
  // Aims at the middle of the button: 8 + 100 + 8 + 5 = 121 across and 8 + 5 = 13 down.
  const float x = content.origin.x.value + 100 + 8 + 5;
  const float y = content.origin.y.value + 5;
  t.w.click(x, y);
  EXPECT_EQ(t.clicks_below, 0);
  EXPECT_EQ(t.w.with_app([&](App& app) { return a.read(app).state->get().last_event.kind; }), PopoverEvent::Kind::Dismiss);
  t.settle();
  EXPECT_EQ(t.count(), 0u);
  // The same point now reaches the surface below, which shows that the toast had stopped the first
  // click.
  t.w.click(x, y);
  EXPECT_EQ(t.clicks_below, 1);
}

// The content asks for 2000 px in a row limited to 300 px. The button must keep its place at the
// end of the row, where a click can reach it.
TEST(ToastTest, AWideMessageNeverPushesTheCloseButtonOutOfTheRow) {
  ToasterWindow t(ToastPlacement::TopLeft);
  auto a = t.make("A", std::nullopt, true);
  t.w.with_app([&](App& app) {
    // The state is changed before the push, so the first frame already uses the new width and
    // content.
    auto s = a.read(app).state->borrow_mut();
    s->style_modifiers.emplace().push_back(loom::style::modifier([](loom::style::StyleRefinement r) {
      r.size.width = loom::geometry::Length(loom::geometry::px(300));
      return r;
    }));
    s->content = std::make_shared<const std::function<loom::element::AnyElement(Window&, App&)>>(
        [](Window&, App&) { return loom::tests::swatch(2000, 20).into_element(); });
  });
  t.push(a);
  t.settle();
  // The row is 300 px from x = 8; the 10 px button ends it, the text area takes the rest and clips.
  t.w.click(8 + 300 - 5, 8 + 5);
  EXPECT_EQ(t.clicks_below, 0);
  EXPECT_EQ(t.w.with_app([&](App& app) { return a.read(app).state->get().last_event.kind; }), PopoverEvent::Kind::Dismiss);
}

// The toast is given both a duration and a close button, and the duration wins. A click where the
// button would be, 100 + 8 + 5 = 113 px from the content's left edge, lands on the surface below.
// The 60 s keep the timer from ending the toast during the test.
TEST(ToastTest, ATimedToastHasNoCloseButton) {
  ToasterWindow t(ToastPlacement::TopLeft);
  t.push(t.make("A", ToastDuration {60, 0}, true));
  t.settle();
  const auto content = t.seen->at("A");
  t.w.click(content.origin.x.value + 113, content.origin.y.value + 5);
  EXPECT_EQ(t.clicks_below, 1);
}

}  // namespace
}  // namespace headless::components::toaster
