/*
 * Tests the parts around a window's content: resize edges and their cursors, centred bounds, the
 * frame rate counter, and the WindowRoot entity that wraps the content. The first groups call
 * plain functions or the counter directly. The later ones build a ViewWindow, replace or fill its
 * root, and read the result from the scene text, the quads or the cursor requests of the last
 * frame. The death tests pin down that root_entity stops the process when the window's root is
 * something else.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "loom/components/any_view_render.h"
#include "loom/components/window/fps_counter.h"
#include "loom/components/window/window_border.h"
#include "loom/components/window/window_root.h"
#include "view_fixture.h"

namespace loom::tests {
namespace {

using components::FpsCounter;
using components::FpsSettings;
using components::window_border::centered_window_bounds;
using components::window_border::resize_edge;
using geometry::px;
using platform::ResizeEdge;
using namespace std::chrono_literals;

// An empty edge means that the point is not past any side of the window.
struct EdgeCase {
  float x;
  float y;
  std::optional<ResizeEdge> edge;
};

TEST(ResizeEdgeTest, PointsBeyondTheEdgesOfA100SquareWindow) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The sides themselves count as inside: 0 and 100 give no edge, while 101 does. Negative zero
  // sorts below zero, so (-0.0, 50) is past the left side although 0 is not. Being past two sides
  // at once gives a corner, as (150, 150) gives BottomRight.
  const EdgeCase cases[] = {
      {-1, -1, ResizeEdge::TopLeft},   {50, -1, ResizeEdge::Top},      {101, -1, ResizeEdge::TopRight},
      {-1, 50, ResizeEdge::Left},      {50, 50, std::nullopt},         {101, 50, ResizeEdge::Right},
      {-1, 150, ResizeEdge::BottomLeft}, {50, 150, ResizeEdge::Bottom}, {150, 150, ResizeEdge::BottomRight},
      {100, 100, std::nullopt},        {0, 0, std::nullopt},           {-0.0f, 50, ResizeEdge::Left},
      {50, -0.0f, ResizeEdge::Top},
      // A positive NaN sorts after every number: past the edge.
      {nan, 50, ResizeEdge::Right},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resize_edge({px(c.x), px(c.y)}, {px(100), px(100)}), c.edge) << c.x << "," << c.y;
  }
}

TEST(ResizeEdgeTest, EachEdgeHasItsCursor) {
  using components::window_border::edge_cursor;
  using style::CursorStyle;
  EXPECT_EQ(edge_cursor(ResizeEdge::Top), CursorStyle::ResizeUpDown);
  EXPECT_EQ(edge_cursor(ResizeEdge::Left), CursorStyle::ResizeLeftRight);
  EXPECT_EQ(edge_cursor(ResizeEdge::BottomRight), CursorStyle::ResizeUpLeftDownRight);
  EXPECT_EQ(edge_cursor(ResizeEdge::BottomLeft), CursorStyle::ResizeUpRightDownLeft);
}

TEST(CenteredWindowBoundsTest, CentresOnTheDisplayOrSitsAtTheOriginWithoutOne) {
  // Without a display there is nothing to centre on, so the origin stays at zero and the requested
  // size is kept.
  auto none = centered_window_bounds(nullptr, {px(800), px(600)});
  EXPECT_EQ(none.bounds, (geometry::Bounds<geometry::Pixels> {{}, {px(800), px(600)}}));
  auto display = std::make_shared<loom_testing::TestDisplay>(
      platform::DisplayId {1}, geometry::Bounds<geometry::Pixels> {{}, {px(1920), px(1080)}},
      geometry::Bounds<geometry::Pixels> {{}, {px(1920), px(1040)}});
  auto centred = centered_window_bounds(display, {px(800), px(600)});
  EXPECT_EQ(centred.kind, platform::WindowBoundsKind::Windowed);
  // Centred on the full display and not on the shorter second rectangle: (1920 - 800) / 2 = 560
  // and (1080 - 600) / 2 = 240. A height of 1040 would have given 220.
  EXPECT_EQ(centred.bounds.origin, (geometry::Point<geometry::Pixels> {px(560), px(240)}));
}

// The expected rates fit the number of intervals between kept samples divided by the time from the
// oldest one to now. At 500 ms that is 1 / 0.5 = 2.00, at 1000 ms 2 / 1.0 = 2.00, and at 1100 ms,
// with the samples at 500 and 1000 left, 1 / 0.6 = 1.67.
TEST(FpsCounterTest, RatesTheSamplesOfTheLastSecond) {
  FpsCounter counter(FpsSettings {true, false});
  const platform::Instant start {};
  counter.sample(start);
  EXPECT_EQ(counter.label(), "0.00 fps");  // one sample: no rate yet
  // The flag marks that a frame was drawn. sample uses it up, so it has to be set again before
  // each call that should add a sample.
  counter.frame_flag()->store(true);
  counter.sample(start + 500ms);
  EXPECT_EQ(counter.label(), "2.00 fps");
  counter.frame_flag()->store(true);
  counter.sample(start + 1000ms);  // the first sample is exactly 1 s old and stays
  EXPECT_EQ(counter.sample_count(), 3u);
  EXPECT_EQ(counter.label(), "2.00 fps");
  counter.sample(start + 1100ms);  // no new frame; the first sample drops
  EXPECT_EQ(counter.sample_count(), 2u);
  EXPECT_EQ(counter.label(), "1.67 fps");
}

TEST(FpsCounterTest, TheColourAlternatesWithEachRender) {
  FpsCounter counter(FpsSettings {true, true});
  // The three calls pass the same instant, so the alternation follows the number of calls and not
  // the time.
  EXPECT_EQ(counter.sample({}), 0.0f);
  EXPECT_EQ(counter.sample({}), 2.0f / 3.0f);
  EXPECT_EQ(counter.sample({}), 0.0f);
}

TEST(FpsCounterTest, HiddenItRendersNothingAndShownItKeepsTheWindowDrawingUnlessToldNot) {
  struct Case {
    FpsSettings settings;
    // How many next-frame callbacks one draw leaves behind; a pending one is what keeps the window
    // drawing.
    std::size_t callbacks;
    const char* scene;
  };
  const Case cases[] = {
      {{false, false}, 0, ""},
      {{true, false}, 1, "1 quad 0,584 16x8\n"},
      {{true, true}, 0, "1 quad 0,584 16x8\n"},
  };
  for (const auto& c : cases) {
    auto counter = std::make_shared<FpsCounter>(c.settings);
    ViewWindow t;
    // The overlay sits in the bottom left corner: a quad 8 high in a window 592 high starts at
    // 584.
    t.platform_window().simulate_resize({px(800), px(592)});
    *t.root = [counter](window::Window& w, app::App& app) {
      // A positioned parent for the absolute overlay.
      return components::div()
          .style([](style::StyleRefinement& s) {
            s.size.width = geometry::Length(geometry::DefiniteLength::fraction(1));
            s.size.height = geometry::Length(geometry::DefiniteLength::fraction(1));
          })
          .child(counter->render(w, app))
          .into_element();
    };
    // Callbacks left by earlier draws are dropped first, so that the count below belongs to the
    // draw requested here.
    t.update([](window::Window& w, app::App&) {
      (void)w.take_next_frame_callbacks();
      w.request_redraw();
    });
    std::size_t callbacks = 0;
    // Taken before frame() steps the window, while the callback registered by the render is still
    // waiting.
    t.update([&](window::Window& w, app::App&) { callbacks = w.take_next_frame_callbacks().size(); });
    EXPECT_EQ(callbacks, c.callbacks) << c.settings.show << c.settings.no_refresh;
    EXPECT_EQ(t.frame(), c.scene) << c.settings.show << c.settings.no_refresh;
  }
}

// A fixed 10x10 box, so a scene holding just that quad shows that the root around it painted
// nothing.
struct Content {
  element::AnyElement render(window::Window&, app::App&) { return swatch(10, 10).into_element(); }
};

TEST(WindowRootTest, TheInstalledRootIsHandedBackTyped) {
  ViewWindow t;
  entity::Entity<components::window_root::WindowRoot> root;
  t.update([&](window::Window& w, app::App& app) {
    auto content = app.new_entity<Content>([](auto&) { return Content {}; });
    root = app.new_entity<components::window_root::WindowRoot>([&](auto&) {
      return components::window_root::WindowRoot {components::AnyView::from(content), {}, std::nullopt};
    });
    // Replaces the root that the fixture installed, so `t.root` plays no part from here on.
    components::window_root::install(w, root);
  });
  EXPECT_EQ(t.frame(), "1 quad 0,0 10x10\n");
  entity::EntityId found;
  t.update([&](window::Window& w, app::App&) { found = components::window_root::root_entity(w).entity_id(); });
  // Comparing ids shows that the very same entity comes back, not another root with equal content.
  EXPECT_EQ(found, root.entity_id());
}

// The root wraps its content in the window's border, which reads the
// platform window's frame answer at every layout: around a frame the
// system draws it adds nothing; a window that draws its frame gets the
// border's resize cursor past an edge.
TEST(WindowRootTest, TheBorderReadsTheFrameAnswerAtEveryLayoutAndFramesOnlyAFrameTheWindowDraws) {
  ViewWindow t;
  t.update([&](window::Window& w, app::App& app) {
    auto content = app.new_entity<Content>([](auto&) { return Content {}; });
    auto root = app.new_entity<components::window_root::WindowRoot>([&](auto&) {
      return components::window_root::WindowRoot {components::AnyView::from(content), {}, std::nullopt};
    });
    components::window_root::install(w, root);
  });
  auto& platform = t.platform_window();
  EXPECT_EQ(t.frame(), "1 quad 0,0 10x10\n") << "a system frame: the content alone";
  // A baseline for the comparison below. The exact number of layouts so far does not matter, just
  // that the answer was read at least once.
  const std::size_t first = platform.frame_answers();
  EXPECT_GE(first, 1u);
  // One pixel past the left side. The pointer stays here for the rest of the test, so both cursor
  // checks look at the same spot.
  t.move_to(-1, 5);
  auto redraw = [&] {
    t.update([](window::Window& w, app::App&) { w.request_redraw(); });
    return t.frame();
  };
  EXPECT_EQ(redraw(), "1 quad 0,0 10x10\n");
  EXPECT_GT(platform.frame_answers(), first) << "read again as the window lays out again";
  // Searches the requests of the last rendered frame for the cursor that belongs to the left and
  // right edges.
  auto resize_cursor = [&] {
    bool found = false;
    t.update([&](window::Window& w, app::App&) {
      for (const auto& request : w.rendered_frame().cursor_requests)
        found = found || request.style == style::CursorStyle::ResizeLeftRight;
    });
    return found;
  };
  EXPECT_FALSE(resize_cursor()) << "the pointer past the left edge of a system frame";

  // Between the two cursor checks the frame answer is what changes, not the content or the
  // pointer, so the cursor found afterwards comes from the border. The scene text stays the same
  // because the border paints no quad.
  platform.set_frame_decorations({platform::WindowDecorations::Client, {}});
  EXPECT_EQ(redraw(), "1 quad 0,0 10x10\n");
  EXPECT_TRUE(resize_cursor()) << "the border's cursor past the left edge";
}

// The root style dresses the root div of every frame, before the content.
TEST(WindowRootTest, TheRootStyleDressesTheRootDivAtEveryFrame) {
  ViewWindow t;
  entity::Entity<components::window_root::WindowRoot> root;
  // Shared with the style function, which reads it at each render, so the test can change the
  // shade after the root is installed.
  auto shade = std::make_shared<float>(0.2f);
  t.update([&](window::Window& w, app::App& app) {
    auto content = app.new_entity<Content>([](auto&) { return Content {}; });
    root = app.new_entity<components::window_root::WindowRoot>([&](auto&) {
      components::window_root::WindowRoot r {components::AnyView::from(content), {}, std::nullopt};
      r.root_style = std::make_shared<const components::window_root::RootStyle>(
          [shade](components::Div d, window::Window&, app::App&) {
            return std::move(d).style([&](style::StyleRefinement& s) { s.background = style::Background::solid(gray(*shade)); });
          });
      return r;
    });
    components::window_root::install(w, root);
  });
  // A size unlike the 10x10 content, which lets root_fill recognise the root's quad by its
  // dimensions.
  t.platform_window().simulate_resize({px(40), px(30)});
  auto root_fill = [&] {
    t.frame();
    for (const auto& q : t.platform_window().last_scene().quads()) {
      if (q.bounds.size.width.value == 40 && q.bounds.size.height.value == 30) return q.fill.color;
    }
    // Records the failure without leaving the test; the default colour just gives the caller
    // something to compare.
    ADD_FAILURE() << "no root quad";
    return color::Hsla {};
  };
  EXPECT_EQ(root_fill(), gray(0.2f));
  *shade = 0.8f;
  // Writing to the shared float tells the window nothing. Notifying the root entity is what makes
  // the next frame render it again.
  t.cx.update([&](app::App& app) { app.notify(root.entity_id()); });
  EXPECT_EQ(root_fill(), gray(0.8f));
  // Searches for the content's quad instead of comparing the whole text, because the scene now
  // holds the root's background as well.
  EXPECT_NE(t.platform_window().last_scene().text().find("quad 0,0 10x10"), std::string::npos);
}

TEST(WindowRootDeathTest, AWindowWithoutAWindowRootStops) {
  EXPECT_DEATH(
      {
        ViewWindow t;
        t.update([](window::Window& w, app::App&) { (void)components::window_root::root_entity(w); });
      },
      "root should be window root");
  EXPECT_DEATH(
      {
        ViewWindow t;
        t.update([](window::Window& w, app::App& app) {
          auto content = app.new_entity<Content>([](auto&) { return Content {}; });
          // Second case: the root is backed by an entity, but of type Content, so having some root
          // entity is not enough.
          w.set_root_view(content, [](window::Window&, app::App&) { return components::empty(); });
          (void)components::window_root::root_entity(w);
        });
      },
      "root should be window root");
}

}  // namespace
}  // namespace loom::tests
