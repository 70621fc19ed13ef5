/*
 * Checks how a Motion element carries its properties to their targets when a window draws it frame
 * by frame. The element is rebuilt on each draw while a MotionRenderer keeps the moving values in
 * between, so the tests step a manual clock, watch whether a frame drew, and then read the
 * renderer. Start and completion callbacks write frame numbers into a shared log. The later tests
 * need no window: they call variant selection, the merging of targets and transitions, and the
 * writing of a style directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "headless/components/motion/motion/motion.h"
#include "loom/components/any_view_render.h"
#include "loom/tests/view_fixture.h"
#include "theme/theme.h"

namespace headless::components::motion {
namespace {

using namespace std::chrono_literals;
using loom::app::App;
using loom::window::Window;
using P = MotionProperty;

// Rounded up from a sixtieth of a second: 18 steps make 300,000,006 ns, while steps of 16,666,666
// ns would make 299,999,988 and fall short of 0.3 s, moving the frame numbers expected below by
// one.
constexpr auto kFrame = 16'666'667ns;

// A window whose root is a Motion built each frame by `build`, over a
// renderer the test holds.
struct MotionWindow {
  // Declared first and so destroyed last: the renderer handle below is released while the app that
  // owns the entity still exists.
  loom::tests::ViewWindow t;
  loom::entity::Entity<MotionRenderer> renderer;
  std::function<void(Motion&)> build;
  // Shared with the callbacks, which hold their own reference. frame_index is reached through a
  // plain pointer and the root closure holds `this`, so a MotionWindow must stay where it was
  // constructed.
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
  int frame_index { 1 };
  bool with_child { true };

  // Draws frame 1 at once.
  explicit MotionWindow(std::function<void(Motion&)> build_motion, bool child = true)
      : build(std::move(build_motion)), with_child(child) {
    // Has to come before the root closure draws, because the closure hands this renderer to each
    // Motion it builds.
    renderer = t.cx.update([](App& app) {
      app.set_global(theme::Theme {});
      return app.new_entity<MotionRenderer>([](auto&) { return MotionRenderer {}; });
    });
    *t.root = [this](Window&, App&) {
      Motion m = Motion::from(loom::tests::swatch(10, 10));
      if (!with_child) m.settings.child.reset();
      m.renderer = renderer;
      auto log_ref = log;
      auto index = &frame_index;
      m.settings.on_start = std::make_shared<std::function<void(Window&, App&)>>(
          [log_ref, index](Window&, App&) { log_ref->push_back("start " + std::to_string(*index)); });
      m.settings.on_complete = std::make_shared<std::function<void(MotionRenderer&, App&)>>(
          [log_ref, index](MotionRenderer&, App&) { log_ref->push_back("complete " + std::to_string(*index)); });
      // Runs after the defaults are set, so a test's builder can replace the renderer or the
      // callbacks as well as add targets.
      if (build) build(m);
      return std::move(m).into_element();
    };
    t.update([](Window& w, App&) { w.request_redraw(); });
  }
  // One frame 1/60 s after the last; true when it drew.
  bool frame() {
    // Counted before the draw, so that a callback running inside the draw logs the number of the
    // frame being drawn.
    ++frame_index;
    t.cx.platform().advance_clock_without_running(kFrame);
    const auto before = t.draw_count();
    t.frame();
    return t.draw_count() != before;
  }
  // Frames until one does not draw; the number of frames drawn.
  int settle(int limit = 200) {
    // The frame that does not draw is left out of the result: if frames 2 to 20 draw and frame 21
    // does not, i is 19. A value that never rests gives `limit`, so a test fails instead of
    // hanging.
    for (int i = 0; i < limit; ++i) {
      if (!frame()) return i;
    }
    return limit;
  }
  template <class F>
  auto read(F&& f) {
    return t.cx.update([&](App& app) { return f(renderer.read(app)); });
  }
  std::optional<float> current(P p) {
    return read([p](const MotionRenderer& r) -> std::optional<float> {
      // An empty entry means that the renderer never made a value for this property, which is
      // different from a value that stands at 0.
      const auto& v = (*r.style)[p];
      return v ? std::optional<float>(v->current()) : std::nullopt;
    });
  }
};

TEST(MotionElement, InitialOpacityZeroFadesInWithStartOnTheFirstFrameAndCompletionAFrameLate) {
  MotionWindow w([](Motion& m) {
    m.settings.initial[P::Opacity] = 0;
    m.settings.animate.values[P::Opacity] = 1;
  });
  EXPECT_EQ(*w.log, (std::vector<std::string> {"start 1"}));
  const int drawn = w.settle();
  EXPECT_EQ(w.current(P::Opacity), 1.0f);
  // The 0.3 s tween settles on frame 19 (the first at or past 0.3 s); its
  // completion is seen on frame 20, which asks for no further frame.
  EXPECT_EQ(*w.log, (std::vector<std::string> {"start 1", "complete 20"}));
  // Frame 1 was drawn by the constructor, so the frames counted here are 2 to 20.
  EXPECT_EQ(drawn, 19);
}

TEST(MotionElement, Cases) {
  struct Case {
    const char* name;
    std::function<void(Motion&)> build;
    bool with_child;
    // The start lines alone; completion lines are filtered out before the comparison.
    std::vector<std::string> log;
    std::optional<float> opacity;     // after settling
    std::optional<float> translate_x;
  };
  const std::vector<Case> cases = {
      {"initial equal to the target: nothing moves",
       [](Motion& m) {
         m.settings.initial[P::Opacity] = 0.5f;
         m.settings.animate.values[P::Opacity] = 0.5f;
       },
       true, {}, 0.5f, std::nullopt},
      {"without initial a value starts at its rest value",
       [](Motion& m) { m.settings.animate.values[P::TranslateX] = 20; },
       true, {"start 1"}, std::nullopt, 20.0f},
      {"without a child nothing is stepped and no callback runs",
       [](Motion& m) {
         // The expected opacity is 0: the value is created from `initial` even without a child,
         // but it is not moved towards 1.
         m.settings.initial[P::Opacity] = 0;
         m.settings.animate.values[P::Opacity] = 1;
       },
       false, {}, 0.0f, std::nullopt},
      {"the kind-0 variant is the default",
       [](Motion& m) {
         // The name is looked up in two steps, from index 0 to "base" and from "base" to the
         // variant. animate.values stays empty, so the 0.25 can come only from the variant.
         m.settings.variant_names[0] = "base";
         MotionVariant v;
         v.values[P::Opacity] = 0.25f;
         m.settings.variants["base"] = v;
       },
       true, {"start 1"}, 0.25f, std::nullopt},
  };
  for (const auto& c : cases) {
    // A new window for each case, so that no value or log line carries over from the case before.
    MotionWindow w(c.build, c.with_child);
    w.settle();
    std::vector<std::string> starts;
    for (const auto& line : *w.log) {
      // Searching backwards from position 0 can match only at the start of the line, which makes
      // this a prefix test.
      if (line.rfind("start", 0) == 0) starts.push_back(line);
    }
    EXPECT_EQ(starts, c.log) << c.name;
    EXPECT_EQ(w.current(P::Opacity), c.opacity) << c.name;
    EXPECT_EQ(w.current(P::TranslateX), c.translate_x) << c.name;
  }
}

// The set of animated properties is fixed by the first target. Opacity is in it and keeps working;
// Width comes with a later build and never gets a value.
TEST(MotionElement, APropertyAbsentFromTheFirstTargetIsNeverAnimated) {
  bool later = false;
  MotionWindow w([&later](Motion& m) {
    m.settings.animate.values[P::Opacity] = 0.5f;
    if (later) m.settings.animate.values[P::Width] = 40;
  });
  w.settle();
  later = true;
  // The window is idle after settling, so without this request the builder would not run again and
  // the new Width would never be offered.
  w.t.update([](Window& win, App&) { win.request_redraw(); });
  w.settle();
  EXPECT_EQ(w.current(P::Width), std::nullopt);
  EXPECT_EQ(w.current(P::Opacity), 0.5f);
}

TEST(MotionElement, ATransitionChangedAfterTheFirstLayoutDoesNotReachTheValue) {
  int frame = 0;
  MotionWindow w([&frame](Motion& m) {
    // The first build asks for 1 over 0.05 s; every later one asks for 0 over 5 s. The counter
    // goes up once per build, so the change arrives with the redraw requested below.
    m.settings.animate.values[P::Opacity] = frame == 0 ? 1.0f : 0.0f;
    Tween slow;
    slow.duration = frame == 0 ? 0.05f : 5.0f;
    m.settings.transitions[P::Opacity] = slow;
    ++frame;
  });
  w.t.update([](Window& win, App&) { win.request_redraw(); });
  const int drawn = w.settle();
  // At 60 frames a second 0.05 s is about 3 frames, while 5 s would be 300 and would run into
  // settle's limit of 200.
  EXPECT_LT(drawn, 10);  // still the 0.05 s tween, not the 5 s one
  EXPECT_EQ(w.current(P::Opacity), 0.0f);
}

TEST(MotionElement, WithInstantAChangedTargetShowsOneSteppedFrameAndIsReachedOnTheNext) {
  float target = 1;
  MotionWindow w([&target](Motion& m) {
    m.settings.initial[P::Opacity] = 1;
    m.settings.animate.values[P::Opacity] = target;
  });
  w.settle();
  w.t.cx.update([&](App& app) {
    // Set only after the first settling, so that the flag acts on a value already at rest at 1 and
    // not on its creation.
    w.renderer.update(app, [](MotionRenderer& r, auto&) { r.instant = true; });
  });
  w.log->clear();
  target = 0;
  // Numbering starts again here, so the log counts frames from the change of target and not from
  // the opening of the window.
  w.frame_index = 1;
  w.t.update([](Window& win, App&) { win.request_redraw(); });  // frame 1 of the change
  const float stepped = *w.current(P::Opacity);
  EXPECT_GT(stepped, 0.0f);  // one step of the tween at its start
  EXPECT_TRUE(w.frame());
  EXPECT_EQ(w.current(P::Opacity), 0.0f);
  EXPECT_FALSE(w.frame());
  // Completion is logged on the same frame that reaches the target, not one frame later as with
  // the timed fade above.
  EXPECT_EQ(*w.log, (std::vector<std::string> {"start 1", "complete 2"}));
}

TEST(MotionElement, WithoutAnOwnersRendererItsValuesLiveInElementStateAcrossFrames) {
  loom::tests::ViewWindow t([](Window&, App&) {
    // No renderer is assigned, so the element must find its own place to keep the value between
    // draws.
    Motion m = Motion::from(loom::tests::swatch(10, 10));
    m.settings.initial[P::Opacity] = 0;
    m.settings.animate.values[P::Opacity] = 1;
    return std::move(m).into_element();
  });
  // A renderer made anew each frame would start the fade again for ever.
  int drawn = 0;
  for (; drawn < 100; ++drawn) {
    t.cx.platform().advance_clock_without_running(kFrame);
    const auto before = t.draw_count();
    t.frame();
    if (t.draw_count() == before) break;
  }
  // A 0.3 s fade needs about 20 frames. One that restarted on each draw would never go idle and
  // would leave the loop at 100.
  EXPECT_LT(drawn, 30);
  // The test has no handle on the renderer here, so the result is read from the alpha of the first
  // quad actually drawn.
  EXPECT_FLOAT_EQ(t.platform_window().last_scene().quads().at(0).fill.color.a, 1.0f);
}

TEST(MotionVariants, SelectionFollowsGesturesOverrideAndFallback) {
  struct Case {
    const char* name;
    std::vector<MotionGestureState> gestures;
    bool use_override;
    // Whether index 6 of variant_names is filled. With use_override set but no name there, the
    // override has nothing to select.
    bool override_name;
    const char* expected;  // nullptr for none
  };
  // Each gesture is an optional name, an active flag and a kind. In the second case kinds 2 and 1
  // are both active without names, so kind 2 wins and variant_names[2] supplies "two".
  const Case cases[] = {
      {"no gesture: the kind-0 variant", {}, false, true, "default"},
      {"highest active kind", {{std::nullopt, true, 2}, {std::nullopt, true, 1}}, false, true, "two"},
      {"same kind: the later entry's name wins", {{"one", true, 2}, {"two", true, 2}}, false, true, "two"},
      {"kind 7 selects the kind-0 variant", {{"two", true, 7}}, false, true, "default"},
      {"inactive gestures are ignored", {{"two", false, 3}}, false, true, "default"},
      {"an unknown name falls back", {{"missing", true, 3}}, false, true, "default"},
      {"the override wins", {{"two", true, 3}}, true, true, "override"},
      {"an override without its name lets gestures decide", {{"two", true, 3}}, true, false, "two"},
  };
  for (const auto& c : cases) {
    MotionSettings s;
    s.variant_names[0] = "default";
    s.variant_names[2] = "two";
    if (c.override_name) s.variant_names[6] = "override";
    s.use_override = c.use_override;
    s.gestures = c.gestures;
    for (const char* name : {"default", "one", "two", "override"}) {
      MotionVariant v;
      v.values[P::Top] = static_cast<float>(std::string(name).size());
      s.variants[name] = v;
    }
    // The result points into s.variants, so the test compares addresses. The Top values could not
    // tell the variants apart, since "one" and "two" both have length 3.
    const MotionVariant* got = select_variant(s);
    const MotionVariant* want = c.expected ? &s.variants.at(c.expected) : nullptr;
    EXPECT_EQ(got, want) << c.name;
  }
}

TEST(MotionStyles, TargetsMergeAndTransitionsResolveInChainOrder) {
  MotionTarget base;
  base.values[P::TranslateX] = 5;
  // The base gives Opacity a spring and the variant gives it a tween, so the type of the resolved
  // transition shows which of the two won.
  base.transitions[P::Opacity] = Spring {1, 1, 1, 1, 1};
  MotionVariant variant;
  variant.values[P::Opacity] = 0.5f;
  variant.transitions[P::Opacity] = ease_in_out_tween(2);
  const MotionTarget resolved = resolve_target(base, &variant);
  EXPECT_EQ(resolved.values[P::TranslateX], 5.0f);
  EXPECT_EQ(resolved.values[P::Opacity], 0.5f);
  // The last two arguments are left empty, so only the variant and the resolved target can supply
  // a transition here.
  const Transition t = resolve_transition(P::Opacity, &variant, resolved, {}, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<Tween>(t));
  EXPECT_EQ(std::get<Tween>(t).duration, 2);

  // Nothing anywhere: springs for the transforms, the 0.3 s tween for the rest.
  EXPECT_TRUE(std::holds_alternative<Spring>(resolve_transition(P::Rotate, nullptr, base, {}, std::nullopt)));
  const Transition fade = resolve_transition(P::BorderColor, nullptr, base, {}, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<Tween>(fade));
  EXPECT_FLOAT_EQ(std::get<Tween>(fade).duration, 0.3f);
  EXPECT_EQ(std::get<Tween>(fade).easing(0.5f), 0.5f);
  // An ease-in curve and not a straight line: 2 × 0.25² is 0.125, where linear easing would give
  // 0.25. The midpoint alone could not tell them apart.
  EXPECT_EQ(std::get<Tween>(fade).easing(0.25f), 0.125f);
}

TEST(MotionStyles, WritesFillOnlyThePropertiesThatHaveValues) {
  MotionStyle style;
  style[P::TranslateY].emplace(7);
  style[P::ScaleX].emplace(2);
  loom::style::StyleRefinement out;
  // Set beforehand to show that a style without a Radius value leaves it alone.
  out.corner_radii.top_left = loom::geometry::AbsoluteLength(loom::geometry::px(3));
  write_motion_style(style, out);
  ASSERT_TRUE(out.translate);
  // Translation is written as a pair, so setting Y alone fills X with its neutral 0. Scale works
  // likewise, with a neutral 1 for the missing height.
  EXPECT_EQ(out.translate->x.value, 0);
  EXPECT_EQ(out.translate->y.value, 7);
  ASSERT_TRUE(out.scale);
  EXPECT_EQ(out.scale->width, 2);
  EXPECT_EQ(out.scale->height, 1);
  EXPECT_FALSE(out.rotation);
  EXPECT_FALSE(out.opacity);
  EXPECT_EQ(out.corner_radii.top_left->value, 3);  // no radius value: the child's own corners stay

  // Writing again into the same refinement adds the radius on all corners and so replaces the 3 px
  // set before.
  style[P::Radius].emplace(6);
  write_motion_style(style, out);
  EXPECT_EQ(out.corner_radii.bottom_right->value, 6);
  // Values that were placed but never animated count as completed, and so does a style with no
  // values.
  EXPECT_TRUE(is_completed(style));
  EXPECT_TRUE(is_completed(MotionStyle {}));
}

TEST(MotionStyles, RotationShowsTheCurrentAngleWhileMovingAndTheTargetAtRest) {
  loom_testing::TestAppContext cx;
  MotionStyle style;
  style[P::Rotate].emplace(0);
  const Instant t0 = Instant {} + std::chrono::hours(1);
  style[P::Rotate]->animate_to(1, t0);
  // One frame's step leaves the angle between 0 and 1, so current and target differ and the check
  // can tell which one was written.
  cx.update([&](App& app) { style[P::Rotate]->tick(t0 + kFrame, app); });
  loom::style::StyleRefinement out;
  write_motion_style(style, out);
  EXPECT_EQ(out.rotation->value, style[P::Rotate]->current());
  EXPECT_LT(out.rotation->value, 1);
  // A jump ends the movement at once, so the next write takes the resting path.
  style[P::Rotate]->jump(1);
  write_motion_style(style, out);
  EXPECT_EQ(out.rotation->value, 1);
  EXPECT_EQ(style.debug(),
            "MotionStyle { bounds: None, top: None, translate_x: None, translate_y: None, scale_x: None, scale_y: None, "
            "rotate: Some(1.0), width: None, height: None, radius: None, opacity: None, max_w: None, max_h: None, "
            "border_color: None }");
}

}  // namespace
}  // namespace headless::components::motion
