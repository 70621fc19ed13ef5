/*
 * Covers the small building blocks of the element tree: bounds tracking, paint callbacks,
 * components, deferred and wrapped elements, and the div builders with their listeners and styles.
 * Most tests give a ViewWindow a root closure that builds the tree anew for each draw; others use
 * an ElementWindow and run layout, prepaint and paint by hand. Closures write to shared logs,
 * which the tests compare with draw counts or with the text of the painted scene. Because frame()
 * draws only when a draw has been asked for, the number of log entries matters as much as their
 * content.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "element_fixture.h"
#include "loom/components/any_view_render.h"
#include "loom/components/bounded.h"
#include "loom/components/component.h"
#include "loom/components/deferred.h"
#include "loom/components/div.h"
#include "loom/components/paint_callback.h"
#include "loom/components/stateful_element.h"
#include "view_fixture.h"

namespace loom::tests {
namespace {

using components::Bounded;
using components::div;
using element::ElementId;
using geometry::Bounds;
using geometry::Pixels;
using geometry::px;
using style::StyleRefinement;

LOOM_ACTION(Confirm, "test::Confirm");

// The casts cut fractions off, so 50.6 prints as "50"; the tests that use this work with whole
// pixels.
std::string bounds_text(const Bounds<Pixels>& b) {
  return std::to_string(int(b.origin.x.value)) + "," + std::to_string(int(b.origin.y.value)) + " " +
         std::to_string(int(b.size.width.value)) + "x" + std::to_string(int(b.size.height.value));
}

// A 200 × 100 flex row with a 50-wide spacer and a Bounded filling the rest.
element::AnyElement track_row(std::shared_ptr<std::vector<std::string>> seen, bool with_callback, float spacer = 50) {
  Bounded track;
  // The size is fixed, so changing the spacer moves the Bounded without resizing it: 50 gives
  // "50,0 100x20" and 70 gives "70,0 100x20".
  track.style.size.width = geometry::Length(px(100));
  track.style.size.height = geometry::Length(px(20));
  if (with_callback) {
    // The log is captured by value as a shared pointer, because the callback runs during a draw,
    // after this function has returned.
    track.on_bounds = [seen](Bounds<Pixels> b, window::Window&, app::App&) { seen->push_back(bounds_text(b)); };
  }
  return div()
      .style([](StyleRefinement& s) { s.display = style::Display::Flex; })
      .child(swatch(spacer, 10).into_element())
      .with_bounded_child(std::move(track))
      .into_element();
}

TEST(BoundedTest, SameBoundsCallBackEveryFrameButRedrawOnlyAfterAChange) {
  auto seen = std::make_shared<std::vector<std::string>>();
  // Shared with the root closure, so that the test can move the track between two draws without
  // replacing the root.
  auto spacer = std::make_shared<float>(50);
  ViewWindow t([seen, spacer](window::Window&, app::App&) { return track_row(seen, true, *spacer); });
  // Opening drew once: the first bounds differ from the zero ones, so the
  // frame request runs one more draw, which sees the same bounds.
  auto before = t.draw_count();
  t.frame();
  EXPECT_EQ(t.draw_count(), before + 1);
  // One entry from the opening draw and one from the extra draw.
  EXPECT_EQ(*seen, (std::vector<std::string> {"50,0 100x20", "50,0 100x20"}));
  t.frame();
  // The extra draw saw unchanged bounds and asked for nothing, so the chain ends here. A request
  // on each draw would keep the window redrawing forever.
  EXPECT_EQ(t.draw_count(), before + 1);

  // A move: the callback sees it and one more redraw follows.
  *spacer = 70;
  before = t.draw_count();
  // A requested redraw happens before update returns, which is why the count has already risen on
  // the next line.
  t.update([](window::Window& w, app::App&) { w.request_redraw(); });
  EXPECT_EQ(t.draw_count(), before + 1);
  EXPECT_EQ(seen->back(), "70,0 100x20");
  t.frame();
  // The draw above stored the new bounds and queued one more, which this frame runs.
  EXPECT_EQ(t.draw_count(), before + 2);
  t.frame();
  EXPECT_EQ(t.draw_count(), before + 2);
  // Four draws and four calls: two at x = 50 and two at x = 70.
  EXPECT_EQ(seen->size(), 4u);
}

TEST(BoundedTest, WithoutACallbackItStillRecordsItsBoundsAndAsksForTheRedraw) {
  auto seen = std::make_shared<std::vector<std::string>>();
  ViewWindow t([seen](window::Window&, app::App&) { return track_row(seen, false); });
  std::size_t pending = 0;
  // Taking the callbacks empties the queue, so the redraw queued by the opening draw is counted
  // but never run. The later draw therefore has to be requested by hand.
  t.update([&](window::Window& w, app::App&) { pending = w.take_next_frame_callbacks().size(); });
  EXPECT_EQ(pending, 1u);
  t.update([](window::Window& w, app::App&) { w.request_redraw(); });
  t.update([&](window::Window& w, app::App&) { pending = w.take_next_frame_callbacks().size(); });
  EXPECT_EQ(pending, 0u);  // the stored bounds are the same
  EXPECT_TRUE(seen->empty());
}

TEST(BoundedTest, DefaultsFillTheParentAndCarryTheCreatorsLocation) {
  Bounded b;
  EXPECT_EQ(b.style.size.width, geometry::Length(geometry::DefiniteLength::fraction(1.0f)));
  EXPECT_EQ(b.style.size.height, geometry::Length(geometry::DefiniteLength::fraction(1.0f)));
  ASSERT_TRUE(b.element_id);
  // The place of creation serves as the id, so a Bounded has an identity without being named. It
  // needs one: the death test below removes it and stops.
  EXPECT_EQ(b.element_id->kind(), ElementId::Kind::CodeLocation);
  EXPECT_FALSE(b.style.display);
}

TEST(BoundedDeathTest, WithoutAnIdItStopsAtPrepaint) {
  // The whole scenario, window included, is inside the statement because a death test runs it in a
  // child process.
  EXPECT_DEATH(
      {
        ElementWindow t;
        t.frame([&](window::Window& w, app::App& app) {
          Bounded b;
          // Only the default id is taken away; building the element is still allowed, and the stop
          // comes when it is prepainted.
          b.element_id.reset();
          auto e = std::move(b).into_element();
          e.prepaint_as_root({}, {def(100), def(100)}, w, app);
        });
      },
      "unique element id should be provided bounded");
}

TEST(PaintCallbackTest, WithoutAPrepaintCallbackThePaintCallbackNeverRuns) {
  auto painted = std::make_shared<int>(0);
  ViewWindow t([painted](window::Window&, app::App&) {
    // The template argument is the type that prepaint hands to paint. With no prepaint callback
    // there is no int to pass, so on_paint is skipped without an error.
    components::PaintCallbackElement<int> e;
    e.style.size.width = geometry::Length(px(10));
    e.style.size.height = geometry::Length(px(10));
    e.on_paint = [painted](Bounds<Pixels>, int&, window::Window&, app::App&) { ++*painted; };
    return std::move(e).into_element();
  });
  t.frame();
  EXPECT_EQ(*painted, 0);
}

TEST(PaintCallbackTest, BothCallbacksPaintInsideTheStyledBox) {
  auto seen = std::make_shared<std::vector<std::string>>();
  ViewWindow t([seen](window::Window&, app::App&) {
    StyleRefinement s;
    s.size.width = geometry::Length(px(40));
    s.size.height = geometry::Length(px(30));
    s.background = style::Background::solid(gray(0.2f));
    // The string returned by the first callback is kept until paint and passed to the second by
    // reference, which is how "token" gets into the paint entry.
    return components::canvas<std::string>(
               [seen](Bounds<Pixels> b, window::Window&, app::App&) {
                 seen->push_back("prepaint " + bounds_text(b));
                 return std::string("token");
               },
               [seen](Bounds<Pixels> b, std::string& token, window::Window& w, app::App&) {
                 seen->push_back("paint " + token + " " + bounds_text(b));
                 window::PaintQuad q;
                 q.bounds = {{px(5), px(5)}, {px(10), px(10)}};
                 q.background = style::Background::solid(gray(0.9f));
                 w.paint_quad(q);
               },
               std::move(s))
        .into_element();
  });
  std::string scene = t.frame();
  // One entry per phase: the opening draw ran both callbacks, and frame() returned its scene
  // without drawing again.
  EXPECT_EQ(*seen, (std::vector<std::string> {"prepaint 0,0 40x30", "paint token 0,0 40x30"}));
  // The box's background first, the callback's quad over it.
  EXPECT_EQ(scene, "1 quad 0,0 40x30\n2 quad 5,5 10x10\n");
}

TEST(ComponentTest, AnElementInTwoComponentsHasTwoIdentitiesInEveryPhase) {
  ElementWindow t;
  auto log = std::make_shared<std::vector<std::string>>();
  t.frame([&](window::Window& w, app::App& app) {
    // Each call makes a new Probe with the same id "field", so the component's name is the only
    // difference between the two identities.
    auto inner = [&] {
      Probe p;
      p.own_id = ElementId::name("field");
      p.size = {px(10), px(10)};
      p.log = log;
      return element::make_element(std::move(p));
    };
    std::vector<element::AnyElement> both;
    both.push_back(components::component("Search", inner()));
    both.push_back(components::component("Filter", inner()));
    // Each phase runs over both elements before the next one starts. A component therefore has to
    // enter its own id scope again in each phase; one left open would show up in the other's path.
    for (auto& e : both) (void)e.request_layout(w, app);
    for (auto& e : both) (void)e.measure({def(100), def(100)}, w, app);
    components::prepaint_elements(both, w, app);
    for (auto& e : both) e.paint(w, app);
    // Each scope entered in the phases above has been left again.
    EXPECT_EQ(w.element_id_depth(), 0u);
  });
  // Depth 2 is the component's name plus the probe's own id.
  const std::string search = " depth=2 UniqueElementId([Name(\"Search\"), Name(\"field\")])";
  const std::string filter = " depth=2 UniqueElementId([Name(\"Filter\"), Name(\"field\")])";
  // The phases alternate between the two elements, and the measure calls add no entries.
  EXPECT_EQ(*log, (std::vector<std::string> {"request_layout" + search, "request_layout" + filter, "prepaint" + search,
                                             "prepaint" + filter, "paint 7 8" + search, "paint 7 8" + filter}));
}

TEST(ElementIdTest, NamedChildrenOfEqualParentsWithEqualNamesAreEqual) {
  auto a = ElementId::named_child(ElementId::name("list"), "row");
  auto b = ElementId::named_child(ElementId::name("list"), "row");
  auto c = ElementId::named_child(ElementId::name("list"), "cell");
  auto d = ElementId::named_child(ElementId::name("grid"), "row");
  // Two separately built ids are equal because equality compares the parent and the name, not the
  // object; changing either one makes them differ.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(a, d);
  EXPECT_EQ(a.kind(), ElementId::Kind::NamedChild);
}

TEST(DivBuildersTest, FlexColCenterSetsOnlyItsFourFields) {
  // The swatch already has a size and a background, so the checks below cover three things: the
  // four fields are set, earlier settings survive, and unrelated fields stay unset.
  auto d = swatch(10, 20).flex_col_center();
  const StyleRefinement& s = *d.interactivity.base_style;
  EXPECT_EQ(s.display, style::Display::Flex);
  EXPECT_EQ(s.flex_direction, style::FlexDirection::Column);
  EXPECT_EQ(s.align_items, style::AlignItems::Center);
  EXPECT_EQ(s.justify_content, style::AlignContent::Center);
  EXPECT_EQ(s.size.width, geometry::Length(px(10)));
  EXPECT_EQ(s.size.height, geometry::Length(px(20)));
  EXPECT_TRUE(s.background.has_value());
  EXPECT_FALSE(s.flex_wrap);
  EXPECT_FALSE(s.align_content);
  EXPECT_FALSE(s.align_self);
  EXPECT_FALSE(s.overflow.x);
}

TEST(DivBuildersTest, NameIdGivesAStatefulElementWithTheIdAndByValueBuilders) {
  // The later id replaces the earlier one, so the integer 3 is gone.
  auto stateful = div().with_id(ElementId::integer(3)).with_name_id("messages").overflow_scroll().size_full().bg(
      gray(0.1f));
  EXPECT_EQ(stateful.id, ElementId::name("messages"));
  // The builders take the element by value and hand it on, so stateful is moved from and must not
  // be used after this.
  auto built = std::move(stateful).with_child(swatch(1, 1)).child(components::empty());
  // The result is a plain Div and not a type-erased element, which is why its id, children and
  // styles can be read here.
  components::Div inner = std::move(built).into_element();
  EXPECT_EQ(inner.interactivity.element_id, ElementId::name("messages"));
  // with_child and child both append to the same list.
  EXPECT_EQ(inner.children.size(), 2u);
  EXPECT_EQ(inner.interactivity.base_style->overflow.y, style::Overflow::Scroll);
  EXPECT_EQ(inner.interactivity.base_style->size.width, geometry::Length(geometry::DefiniteLength::fraction(1.0f)));

  components::Interactivity part;
  part.element_id = ElementId::name("given");
  auto fresh = components::Div::with_interactivity(std::move(part));
  // The id passed in is kept rather than being replaced by a new one.
  EXPECT_EQ(fresh.interactivity.element_id, ElementId::name("given"));
  EXPECT_TRUE(fresh.children.empty());
}

TEST(StatefulElementDeathTest, AnAccessorAfterTheElementWasTakenStops) {
  // into_element moves the Div out and leaves the wrapper empty, so the next accessor finds no
  // value and stops with this message.
  EXPECT_DEATH(
      {
        auto stateful = div().with_name_id("x");
        components::Div taken = std::move(stateful).into_element();
        (void)taken;
        (void)stateful.style_mut();
      },
      "default option value must be present");
}

TEST(DivActionsTest, ActionListenersRunOnTheFocusedPathInTheirPhase) {
  auto log = std::make_shared<std::vector<std::string>>();
  // Optional because a handle can be made only with the app, inside update. It is declared before
  // the window since the root closure refers to it, and the window is destroyed first.
  std::optional<focus::FocusHandle> focus;
  ViewWindow t;
  t.cx.update([&](app::App& app) { focus = app.focus_handle(); });
  *t.root = [log, &focus](window::Window&, app::App&) {
    return div()
        .on_action<Confirm>([log](const Confirm&, window::Window&, app::App&) { log->push_back("outer bubble"); })
        .capture_action<Confirm>([log](const Confirm&, window::Window&, app::App&) { log->push_back("outer capture"); })
        .child(swatch(10, 10)
                   .track_focus(*focus)
                   .on_action<Confirm>([log](const Confirm&, window::Window&, app::App&) { log->push_back("inner"); })
                   .into_element())
        .into_element();
  };
  t.update([&](window::Window& w, app::App& app) { w.focus(*focus, app); });
  // The window opened with its default root, so it knows these listeners only once the new root
  // has been drawn.
  t.frame();
  bool handled = false;
  // Capture runs from the outer element towards the focused one and bubble runs back out, so
  // "outer capture" is logged before "inner".
  t.update([&](window::Window& w, app::App& app) { handled = w.dispatch_action(Confirm {}, app); });
  EXPECT_TRUE(handled);
  // Handled by the inner element: the bubble stops there.
  EXPECT_EQ(*log, (std::vector<std::string> {"outer capture", "inner"}));
}

TEST(DivStylesTest, FocusVisibleStyleAppliesOnlyAfterKeyboardUse) {
  std::optional<focus::FocusHandle> focus;
  ViewWindow t;
  t.cx.update([&](app::App& app) { focus = app.focus_handle(); });
  *t.root = [&focus](window::Window&, app::App&) {
    // The base width is 10 and the focus-visible width 30, so the width in the scene text tells
    // whether the style was applied.
    return swatch(10, 10)
        .track_focus(*focus)
        .focus_visible([](StyleRefinement& s) { s.size.width = geometry::Length(px(30)); })
        .into_element();
  };
  t.update([&](window::Window& w, app::App& app) { w.focus(*focus, app); });
  // The press and release make the pointer the last input used. The element has focus, yet the
  // scene still shows width 10.
  t.press(1, 1);
  t.release(1, 1);
  EXPECT_EQ(t.frame(), "1 quad 0,0 10x10\n");
  window::KeyDownEvent key;
  key.keystroke = keyboard::Keystroke::parse("a").value();
  t.input(key);
  // Requested explicitly, so the result does not depend on whether the key press causes a redraw
  // by itself.
  t.update([](window::Window& w, app::App&) { w.request_redraw(); });
  EXPECT_EQ(t.frame(), "1 quad 0,0 30x10\n");
}

TEST(PassThroughTest, AWrappedElementRunsEveryPhaseOfTheInnerOne) {
  ElementWindow t;
  auto log = std::make_shared<std::vector<std::string>>();
  t.frame([&](window::Window& w, app::App& app) {
    // The probe has no id of its own, and the log below shows depth 0 in each phase, so the
    // wrapper adds no id level either.
    auto inner = element::make_element(Probe {std::nullopt, {px(30), px(20)}, log});
    auto outer = element::wrap_any_element(std::move(inner));
    // Measuring lays the inner element out first, which explains the "request_layout" entry
    // although the test never calls that phase directly.
    EXPECT_EQ(outer.measure({def(100), def(100)}, w, app), (geometry::Size<Pixels> {px(30), px(20)}));
    (void)outer.prepaint(w, app);
    outer.paint(w, app);
  });
  EXPECT_EQ(*log, (std::vector<std::string> {"request_layout depth=0", "prepaint depth=0", "paint 7 8 depth=0"}));
}

TEST(DivListenersTest, PinchEventsReachTheElementUnderThePointer) {
  auto seen = std::make_shared<std::vector<float>>();
  ViewWindow t([seen](window::Window&, app::App&) {
    return swatch(50, 50)
        .on_pinch([seen](const window::PinchEvent& e, window::DispatchPhase phase, const window::Hitbox& hitbox,
                         window::Window& w, app::App&) {
          // The listener filters by phase and hover itself. Its hitbox comes from the last draw,
          // so the window is drawn before the events are sent.
          if (phase == window::DispatchPhase::Bubble && w.is_hovered(hitbox.id)) seen->push_back(e.scale_change);
        })
        .into_element();
  });
  t.frame();
  // The point (10, 10) lies in the 50 × 50 box and (80, 80) outside it, so just the first event is
  // logged.
  t.input(window::PinchEvent {{px(10), px(10)}, 0.25f, 0, {}});
  t.input(window::PinchEvent {{px(80), px(80)}, 0.5f, 0, {}});
  EXPECT_EQ(*seen, (std::vector<float> {0.25f}));
}

}  // namespace
}  // namespace loom::tests

namespace loom::tests {
namespace {

// Two overlapping boxes where the first is deferred: it is drawn above the second.
struct DeferredScene {
  // The two lightness values let the test tell the boxes apart in the scene. The second box is
  // absolute, which takes it out of the flow and lets it share the origin with the first; in the
  // flow it could land beside it and nothing would overlap.
  element::AnyElement render(window::Window&, app::App&) {
    return div()
        .child(components::deferred(swatch(10, 10, gray(0.2f)).into_element(), 0))
        .child(swatch(10, 10, gray(0.8f)).style([](StyleRefinement& s) {
          s.position = style::Position::Absolute;
        }).into_element())
        .into_element();
  }
};

TEST(DeferredTest, ADeferredChildIsDrawnAfterTheRestAtItsOwnPlace) {
  ViewWindow t;
  auto scene = t.cx.update([](app::App& app) { return app.new_entity<DeferredScene>([](auto&) { return DeferredScene {}; }); });
  *t.root = [scene](window::Window&, app::App&) { return components::AnyView::from(scene).into_element(); };
  t.update([](window::Window& w, app::App&) { w.request_redraw(); });
  t.frame();
  const auto& quads = t.platform_window().last_scene().quads();
  ASSERT_EQ(quads.size(), 2u);
  // The finished list is in draw order, not tree order, so the deferred quad is found by its
  // lightness and not by its index.
  const auto& deferred = quads[0].fill.color.l == 0.2f ? quads[0] : quads[1];
  const auto& plain = quads[0].fill.color.l == 0.2f ? quads[1] : quads[0];
  // The deferred box is the first child, yet it is painted later. Its origin below shows that only
  // the painting is postponed and its place from layout is kept.
  EXPECT_GT(deferred.order, plain.order);
  EXPECT_FLOAT_EQ(deferred.bounds.origin.x.value, 0);
  EXPECT_FLOAT_EQ(deferred.bounds.origin.y.value, 0);
}

}  // namespace
}  // namespace loom::tests
