/*
 * Checks a slider from its value arithmetic up to its painted quads. The first tests call the
 * position and key functions directly on plain properties. The later ones use a window whose build
 * callback makes new slider elements around long-lived renderer entities, so a value outlives each
 * rebuild. Pointer events or keys change the renderer's value and append to a shared list of
 * changes. The value can be read at once, but quads come from the last painted scene and need a
 * redraw first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "headless/components/slider/slider.h"
#include "headless/components/tooltip/tooltip.h"
#include "loom/text/span.h"
#include "loom/tests/view_fixture.h"
#include "theme/theme.h"

namespace headless::components::slider {
namespace {

using namespace std::chrono_literals;
using loom::app::App;
using loom::element::ElementId;
using loom::geometry::px;
using loom::style::StyleRefinement;
using loom::window::Window;

// Takes an origin and a size, not two corners.
loom::geometry::Bounds<loom::geometry::Pixels> bounds(float x, float y, float w, float h) {
  return {{px(x), px(y)}, {px(w), px(h)}};
}

// The 200 × 200 box gives both axes the same length, so one track serves the horizontal and the
// vertical cases.
TEST(SliderValues, PointerPositionsBecomeSteppedClampedValues) {
  struct Case {
    const char* name;
    Axis axis;
    bool inverted;
    float min, max, step;
    float x, y;
    float value;
  };
  const Case cases[] = {
      {"49 px is 2.45 steps: 20", Axis::Horizontal, false, 0, 100, 10, 49, 0, 20},
      {"50 px is 2.5 steps, away from zero: 30", Axis::Horizontal, false, 0, 100, 10, 50, 0, 30},
      {"left of the track: the minimum", Axis::Horizontal, false, 0, 100, 10, -40, 0, 0},
      {"right of the track: the maximum", Axis::Horizontal, false, 0, 100, 10, 400, 0, 100},
      {"inverted grows to the left", Axis::Horizontal, true, 0, 100, 10, 50, 0, 80},
      {"the top of a vertical track is the maximum", Axis::Vertical, false, 0, 100, 10, 0, 0, 100},
      {"its bottom the minimum", Axis::Vertical, false, 0, 100, 10, 0, 200, 0},
      {"inverted, the top is the minimum", Axis::Vertical, true, 0, 100, 10, 0, 0, 0},
      {"37 % of the default range: 0.4", Axis::Horizontal, false, 0, 1, 0.1f, 74, 0, 0.4f},
      {"a step of 0 takes the value unrounded", Axis::Horizontal, false, 0, 1, 0, 50, 0, 0.25f},
      {"an empty range holds its only value", Axis::Horizontal, false, 5, 5, 1, 120, 0, 5},
  };
  for (const auto& c : cases) {
    SliderProps p;
    p.orientation = c.axis;
    p.inverted = c.inverted;
    p.min = c.min;
    p.max = c.max;
    p.step = c.step;
    // Inverted at 50 px: the fraction 0.25 becomes 0.75, the value 75 is 7.5 steps, and rounding
    // away from zero gives 80.
    const float v = value_from_position(p, bounds(0, 0, 200, 200), {px(c.x), px(c.y)});
    EXPECT_FLOAT_EQ(v, c.value) << c.name;
  }
  SliderProps negative;
  negative.min = -1;
  negative.max = 1;
  negative.step = 0.5f;
  const float zero = value_from_position(negative, bounds(0, 0, 200, 10), {px(95), px(0)});  // -0.05 rounds to -0
  // Negative zero compares equal to 0.0f, so the sign bit needs the separate check below.
  EXPECT_EQ(zero, 0.0f);
  EXPECT_FALSE(std::signbit(zero));
}

TEST(SliderValues, AnEmptyRangeHasFractionZeroAndTheCurrentValueIsClamped) {
  SliderRenderer r;
  r.props.emplace();
  r.props->min = 2;
  r.props->max = 2;
  // With min equal to max the range has no width to divide by, and the fraction is defined as 0.
  EXPECT_EQ(r.fraction(), 0);
  r.props->min = 1;
  r.props->max = 3;
  // The properties come with a default value, which must be removed for the clamped fallback to
  // show.
  r.props->default_value.reset();
  EXPECT_EQ(r.current_value(), 1);  // no value, no default: 0 clamped
}

TEST(SliderValuesDeathTest, MinAboveMaxStopsAndMissingSettingsStop) {
  SliderRenderer r;
  // EXPECT_DEATH runs its statement in a child process, so the same renderer can be filled in and
  // used again below.
  EXPECT_DEATH((void)r.current_value(), "default option value must be present");
  r.props.emplace();
  r.props->min = 3;
  r.props->max = 1;
  EXPECT_DEATH((void)r.current_value(), "slider min must not exceed max");
}

// Takes and returns the refinement, so it can wrap another shaping step such as thumb_shape inside
// one modifier.
StyleRefinement background(StyleRefinement r, float l) {
  r.background = loom::style::Background::solid(loom::tests::gray(l));
  return r;
}

// Tests fill this by position, as in {0, 1, 0.1f, false, true} for show_value. Reordering the
// fields would silently change what those tests set.
struct SliderOptions {
  float min = 0, max = 1, step = 0.1f;
  bool disabled = false;
  bool show_value = false;
  // The kits' placement of the range, and the far-edge start.
  bool placed_range = false;
  bool inverted = false;
};

// Sliders 200 px wide, one under the other, each 16 px high with a 4 px
// track at y = 6 (+ 16 per slider).
struct SliderWindow {
  loom::tests::ViewWindow t;
  std::vector<loom::entity::Entity<SliderRenderer>> renderers;
  // Shared with the on_change callbacks, which hold their own pointer to it. All sliders append to
  // this one list in the order of the calls, without saying which slider reported.
  std::shared_ptr<std::vector<float>> changes = std::make_shared<std::vector<float>>();

  explicit SliderWindow(SliderOptions o = {}, int count = 1) {
    t.cx.update([&](App& app) {
      // The theme global is in place before the first renderer is made and the first frame is
      // drawn.
      app.set_global(theme::Theme {});
      for (int i = 0; i < count; ++i) renderers.push_back(new_slider_renderer(app));
    });
    *t.root = [this, o](Window&, App&) {
      auto column = loom::components::div().style([](StyleRefinement& s) {
        s.display = loom::style::Display::Flex;
        s.flex_direction = loom::style::FlexDirection::Column;
        s.size.width = loom::geometry::Length(px(200));
      });
      for (std::size_t i = 0; i < renderers.size(); ++i) {
        // Each slider gets its own element id, so two sliders in one window stay distinct.
        auto s = Slider::make(ElementId::integer(i));
        // Handing in the existing renderer is what carries the value from one build to the next.
        // The element itself is made anew.
        s.renderer = renderers[i];
        s.props.min = o.min;
        s.props.max = o.max;
        s.props.step = o.step;
        s.props.disabled = o.disabled;
        s.props.show_value = o.show_value;
        s.props.inverted = o.inverted;
        // The background modifier pushed further down touches only the colour, so the placement
        // chosen here remains in force.
        if (o.placed_range) {
          loom::style::push_modifier(s.props.range_style_modifiers, loom::style::modifier([](StyleRefinement r) {
                                       return range_placement(std::move(r), true);
                                     }));
        }
        s.props.on_change.emplace();
        s.props.on_change->push_back(std::make_shared<const std::function<void(float, App&)>>(
            [changes = changes](float v, App&) { changes->push_back(v); }));
        loom::style::push_modifier(s.props.root_style_modifiers, loom::style::modifier([](StyleRefinement r) {
                                     return root_box_shape(std::move(r), true, 16, 0);
                                   }));
        loom::style::push_modifier(s.props.track_style_modifiers, loom::style::modifier([](StyleRefinement r) {
                                     return track_shape(std::move(r), true, 4);
                                   }));
        // The range and the thumb are given backgrounds, while the root and track modifiers only
        // set shapes. The quads() helper depends on this.
        loom::style::push_modifier(s.props.range_style_modifiers,
                                   loom::style::modifier([](StyleRefinement r) { return background(std::move(r), 0.2f); }));
        loom::style::push_modifier(s.props.thumb_style_modifiers, loom::style::modifier([](StyleRefinement r) {
                                     return background(thumb_shape(std::move(r), 10, 0), 0.8f);
                                   }));
        column.children.push_back(std::move(s).into_element());
      }
      return std::move(column).into_element();
    };
    redraw();
  }
  // Must run between a change of value and a look at the quads.
  void redraw() {
    t.update([](Window& w, App&) { w.request_redraw(); });
    t.frame();
  }
  // Reads the entity rather than the scene, so it is current without a redraw.
  float value(std::size_t i = 0) {
    return t.cx.update([&](App& app) { return renderers[i].read(app).current_value(); });
  }
  std::string scene() { return t.platform_window().last_scene().text(); }
  // The painted quads of slider i: the range, then the thumb.
  std::pair<loom::scene::ScaledBounds, loom::scene::ScaledBounds> quads(std::size_t i = 0) {
    // Each slider contributes two quads in paint order, so slider 1 owns entries 2 and 3. Giving
    // another part a background would shift these positions. at() throws if a quad is missing.
    const auto& q = t.platform_window().last_scene().quads();
    return {q.at(2 * i).bounds, q.at(2 * i + 1).bounds};
  }
};

TEST(Slider, ADefaultSliderPlacesItsThumbAndRangeFromItsDefaultValue) {
  SliderWindow w;

  // The default value 0.5 is half of the 200 px track, hence a range of 100 px. The 4 px track is
  // centred in the 16 px root, hence y = 6.
  const auto [range, thumb] = w.quads();
  EXPECT_EQ(range.origin.x.value, 0);
  EXPECT_EQ(range.origin.y.value, 6);
  EXPECT_EQ(range.size.width.value, 100);
  EXPECT_EQ(range.size.height.value, 4);
  EXPECT_EQ(thumb.origin.x.value, 92);  // left 100 with its -8 px margin
  EXPECT_EQ(thumb.origin.y.value, 1);   // top -5 on the track
  EXPECT_EQ(thumb.size.width.value, 16);
}

TEST(Slider, APressOnTheTrackSetsASteppedValueAndMovesTheThumb) {
  SliderWindow w;
  w.t.move_to(74, 8);
  // 74 of 200 px is 0.37, which is 3.7 steps of 0.1 and rounds to 0.4.
  w.t.press(74, 8);
  w.t.release(74, 8);
  EXPECT_FLOAT_EQ(w.value(), 0.4f);
  w.redraw();
  EXPECT_EQ(w.quads().second.origin.x.value, 72);  // left 80 - 8
  EXPECT_EQ(*w.changes, (std::vector<float> {0.4f}));
  w.t.press(74, 8);  // the same value again: listeners still hear it
  EXPECT_EQ(w.changes->size(), 2u);
}

TEST(Slider, PressesAt49And50PixelsRoundAsTheStepsSay) {
  SliderWindow w({0, 100, 10});
  w.t.move_to(49, 8);
  w.t.press(49, 8);
  EXPECT_EQ(w.value(), 20);
  w.t.move_to(50, 8);
  w.t.press(50, 8);
  EXPECT_EQ(w.value(), 30);
}

TEST(Slider, ADisabledSliderIgnoresPresses) {
  SliderWindow w({0, 1, 0.1f, true});
  w.t.move_to(150, 8);
  w.t.press(150, 8);
  // The value is still the default, although 150 px stands for 0.75 before rounding.
  EXPECT_FLOAT_EQ(w.value(), 0.5f);
  EXPECT_TRUE(w.changes->empty());
}

TEST(Slider, DraggingOneThumbNeverChangesTheOtherSlider) {
  // Two default sliders, stacked: the second takes up y 16 to 32.
  SliderWindow w({}, 2);
  // The first thumb spans x 92..108, y 1..17.
  w.t.move_to(100, 8);
  w.t.press(100, 8);
  w.t.move_to(110, 8);
  w.t.move_to(160, 30);  // over the second slider: still the first one's drag
  w.t.release(160, 30);
  // The value follows x alone: 160 of 200 px is 0.8, although y = 30 lies in the second slider's
  // band.
  EXPECT_FLOAT_EQ(w.value(0), 0.8f);
  EXPECT_FLOAT_EQ(w.value(1), 0.5f);
}

TEST(Slider, TheThumbTooltipShowsTheValueInShortestForm) {
  // As a float 0.4 is really about 0.400000006, so the shortest form must stop at the digits that
  // identify the float.
  EXPECT_EQ(loom::geometry::shortest_decimal(0.4f), "0.4");
  EXPECT_EQ(loom::geometry::shortest_decimal(1.0f), "1");
  SliderWindow w({0, 1, 0.1f, false, true});
  auto texts = std::make_shared<std::vector<std::string>>();
  // Watches for new tooltip entities and runs their content builder to collect the text of each
  // span. Tooltips without content or a window are passed over, as are elements of other types.
  auto subscription = w.t.cx.update([&](App& app) {
    return app.observe_new<tooltip::Tooltip>([texts](tooltip::Tooltip& tip, Window* win, auto& cx) {
      if (!tip.content || !win) return;
      for (auto& e : (*tip.content)(*win, cx.app())) {
        if (auto* s = e.template downcast<loom::text::Span>()) texts->push_back(std::string(s->text().view()));
      }
    });
  });
  w.t.move_to(74, 8);
  w.t.press(74, 8);
  w.t.release(74, 8);
  w.redraw();
  w.t.move_to(74, 9);  // over the thumb at 72..88
  // The wait is simulated: the test clock is moved on by 600 ms and a redraw follows before the
  // texts are examined.
  w.t.cx.advance_clock(600ms);
  w.redraw();
  ASSERT_FALSE(texts->empty());
  // More than one text may have been collected, so the newest is compared.
  EXPECT_EQ(texts->back(), "0.4");
}

// The kits place the range absolutely: it spans from the track's start to
// the thumb, and from the far edge on an inverted slider.
TEST(Slider, APlacedRangeSpansFromWhereTheValueStartsToTheThumb) {
  struct Case {
    const char* name;
    bool inverted;
    float range_x;
  } cases[] = {{"from the left", false, 0}, {"inverted: from the right", true, 100}};
  for (const auto& c : cases) {
    SliderOptions o;
    o.placed_range = true;
    o.inverted = c.inverted;
    SliderWindow w(o);
    // At the default 0.5 both directions give a 100 px range, so only its x tells them apart: 0,
    // or 200 - 100 = 100.
    const auto [range, thumb] = w.quads();
    EXPECT_EQ(range.origin.x.value, c.range_x) << c.name;
    EXPECT_EQ(range.size.width.value, 100) << c.name;
    EXPECT_EQ(range.origin.y.value, 6) << c.name;
    // At 0.3 the range is 60 px and the thumb sits at its end.
    w.t.move_to(c.inverted ? 150 : 50, 8);
    // Both points mean the same value. 50 px is 0.25 from the left and 150 px is 0.25 from the
    // right, and 2.5 steps round up to 0.3.
    w.t.press(c.inverted ? 150 : 50, 8);
    w.t.release(c.inverted ? 150 : 50, 8);
    EXPECT_FLOAT_EQ(w.value(), 0.3f) << c.name;
    w.redraw();
    const auto [after, thumb_after] = w.quads();
    EXPECT_EQ(after.size.width.value, 60) << c.name;
    EXPECT_EQ(after.origin.x.value, c.inverted ? 140 : 0) << c.name;
    // Adding 8 turns the thumb's left edge into its centre, which must meet the range's moving
    // end: 60, or 200 - 60 = 140 when inverted.
    EXPECT_EQ(thumb_after.origin.x.value + 8, c.inverted ? 140 : 60) << c.name << ": the thumb at the range's end";
  }
}

// From 0, a page key reaches 1.0, ten steps of 0.1 away. From 0.5 it is held at the maximum, just
// as 0.95 plus one step is.
TEST(Slider, TheKeysStepRoundAndClampAsAPressDoes) {
  SliderProps p;
  p.min = -1;
  p.max = 1;
  p.step = 0.1f;
  struct Case {
    float current;
    const char* key;
    std::optional<float> value;
  } cases[] = {
      {0.0f, "right", 0.1f},  {0.0f, "up", 0.1f},     {0.0f, "left", -0.1f},     {0.0f, "down", -0.1f},
      {0.0f, "pageup", 1.0f}, {0.5f, "pageup", 1.0f}, {-0.5f, "pagedown", -1.0f}, {0.95f, "right", 1.0f},
      {1.0f, "right", 1.0f},  {-1.0f, "left", -1.0f}, {0.3f, "home", -1.0f},     {0.3f, "end", 1.0f},
      {0.1f, "left", 0.0f},   {0.3f, "a", std::nullopt}, {0.3f, "enter", std::nullopt},
  };
  for (const auto& c : cases) {
    auto v = value_from_key(p, c.current, c.key);
    // Asserted first because the lines below dereference the expected value. A key the slider does
    // not use gives nullopt, not the unchanged value.
    ASSERT_EQ(v.has_value(), c.value.has_value()) << c.current << " " << c.key;
    if (v) EXPECT_NEAR(*v, *c.value, 1e-6) << c.current << " " << c.key;
    if (v && *v == 0) EXPECT_FALSE(std::signbit(*v)) << "no negative zero";
  }
  // Inverting swaps the direction of the arrow, so right now lowers the value by one step.
  p.inverted = true;
  EXPECT_NEAR(*value_from_key(p, 0.0f, "right"), -0.1f, 1e-6) << "an inverted slider's keys follow its look";
}

TEST(Slider, AKeyStoresTheValueAndTellsTheListeners) {
  SliderWindow w;
  bool moved = false;
  w.t.cx.update([&](App& app) {
    // set_from_key needs the entity's context, so it is called inside update(). Its result says
    // whether the key was one the slider handles.
    w.renderers[0].update(app, [&](SliderRenderer& r, loom::app::Context<SliderRenderer>& cx) { moved = r.set_from_key("left", cx); });
  });
  EXPECT_TRUE(moved);
  // One step of 0.1 down from the default 0.5.
  EXPECT_FLOAT_EQ(w.value(), 0.4f);
  EXPECT_EQ(*w.changes, (std::vector<float> {0.4f}));
  w.t.cx.update([&](App& app) {
    w.renderers[0].update(app, [&](SliderRenderer& r, loom::app::Context<SliderRenderer>& cx) { moved = r.set_from_key("x", cx); });
  });
  EXPECT_FALSE(moved);
  EXPECT_EQ(w.changes->size(), 1u) << "another key tells nobody";
}

}  // namespace
}  // namespace headless::components::slider
