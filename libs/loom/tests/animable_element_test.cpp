/*
 * Checks how elapsed time becomes animation progress, and how that progress becomes a drawn style.
 * The first test calls the progress function directly; the others put an element in a test window,
 * where the clock is moved by hand so that each frame falls at a known moment.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "loom/components/animable_element.h"
#include "view_fixture.h"

namespace loom::tests {
namespace {

using components::AnimableElement;
using components::Animation;
using components::animation_progress;
using element::ElementId;
using namespace std::chrono_literals;

// Elapsed 1.25 of a one-second animation gives 0.25 when it repeats, and 0.75 when it also
// oscillates, because the second pass runs backwards. At 2.5 the third pass runs forwards again,
// giving 0.5.
TEST(AnimationProgress, RepeatsAndOscillations) {
  struct Case {
    bool repeat, oscillate;
    float elapsed, t;
    bool done;
  };
  // Exactly at the end, progress is 1 but not yet done; done needs time past the end, and a
  // repeating animation does not reach it.
  const Case cases[] = {
      {false, false, 0.5f, 0.5f, false}, {false, false, 1.0f, 1.0f, false}, {false, false, 1.5f, 1.0f, true},
      {true, true, 1.25f, 0.75f, false},  {true, true, 2.5f, 0.5f, false},   {true, false, 1.25f, 0.25f, false},
  };
  for (const auto& c : cases) {
    Animation a = Animation::lasting(1);
    a.repeat = c.repeat;
    a.oscillate = c.oscillate;
    const auto p = animation_progress(a, c.elapsed);
    EXPECT_FLOAT_EQ(p.t, c.t) << c.elapsed;
    EXPECT_EQ(p.done, c.done) << c.elapsed;
  }
}

TEST(AnimableElement, HalfwayThroughAppliesHalfTheStyleChangeAndStopsAskingWhenDone) {
  auto completions = std::make_shared<int>(0);
  ViewWindow t([completions](window::Window&, app::App&) {
    style::StyleRefinement from, to;
    from.size.width = geometry::Length(geometry::px(0));
    to.size.width = geometry::Length(geometry::px(100));
    to.size.height = geometry::Length(geometry::px(10));  // only in `to`: not applied
    // Set only in `from`, yet it paints: it is what makes the quad in the expected frames.
    from.background = style::Background::solid(gray(0.5f));
    return AnimableElement::wrap(ElementId::name("Fade"),
                                 components::div().style([](style::StyleRefinement& s) {
                                   s.size.height = geometry::Length(geometry::px(4));
                                 }),
                                 Animation::lasting(0.15f))
        .with_styles(from, to)
        .with_on_complete([completions](window::Window&, app::App&) { ++*completions; })
        .into_element();
  });
  // 75 of 150 ms is half, so the width is halfway from 0 to 100.
  t.cx.platform().advance_clock_without_running(75ms);
  EXPECT_EQ(t.frame(), "1 quad 0,0 50x4\n");
  EXPECT_EQ(*completions, 0);
  // 175 ms in total, past the end: the width stays at 100 and the completion callback has run
  // once.
  t.cx.platform().advance_clock_without_running(100ms);
  EXPECT_EQ(t.frame(), "1 quad 0,0 100x4\n");
  EXPECT_EQ(*completions, 1);
  const auto drawn = t.draw_count();
  t.cx.platform().advance_clock_without_running(16ms);
  t.frame();
  EXPECT_EQ(t.draw_count(), drawn);  // done: no frame asked for
}

// Builds the element by hand because wrap takes an id; the animation is set so that the id is what
// is missing.
TEST(AnimableElementDeathTest, AnElementWithoutAnIdStops) {
  EXPECT_DEATH(
      {
        ViewWindow t([](window::Window&, app::App&) {
          AnimableElement e;
          e.animation = Animation::lasting(1);
          return std::move(e).into_element();
        });
      },
      "element id should be set for animation element");
}

}  // namespace
}  // namespace loom::tests
