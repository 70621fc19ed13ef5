// The math element: its extent (frame_bounds) and its layout and paint in
// a window, the edge cases in one table; the missing global; the memos of
// documents and of typeset formulas behind it; glyphs outside the window.

#include "xmath/typst_element.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "loom/components/div.h"
#include "xlog/xlog.h"
#include "xmath/compute_paged_document.h"
#include "xmath/document_cache.h"
#include "xmath/formula_cache.h"
#include "xmath/tests/formula_window.h"
#include "xmath/tests/layout_support.h"

namespace xmath::tests {
namespace {

using loom::geometry::Bounds;
using loom::geometry::Pixels;
using loom::geometry::Point;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// The element in a named box at the window's top-left, in a text style of
// `size` (rems when `rems`).
loom::element::AnyElement boxed(std::string latex, float size, bool rems) {
  auto d = loom::components::div();
  d.interactivity.bounds_name = "formula";
  auto& s = *d.interactivity.base_style;
  s.display = loom::style::Display::Flex;
  s.text.font_size = rems ? loom::geometry::AbsoluteLength::rems(size) : loom::geometry::AbsoluteLength::pixels(size);
  s.text.color = color::Hsla::black();
  d.children.push_back(TypstElement(std::move(latex)).into_element());
  // In a row, so that the box takes the formula's size.
  auto row = loom::components::div();
  // A flex row with its items at the start does not stretch them, so the named box reports the
  // formula's own height and width instead of the window's.
  row.interactivity.base_style->display = loom::style::Display::Flex;
  row.interactivity.base_style->align_items = loom::style::AlignItems::FlexStart;
  row.children.push_back(std::move(d).into_element());
  return std::move(row).into_element();
}

// The scene is borrowed, not copied: it points at what the window's draw returned. A test that
// draws again should take what it needs from the first scene beforehand.
struct Shown {
  Bounds<Pixels> box;
  const loom::scene::Scene* scene;
};

// Draws first and reads the box second, since named bounds belong to a rendered frame. With `rems`
// the size is a multiple of the window's rem, otherwise it is in pixels.
Shown show(FormulaWindow& w, const std::string& latex, float size = 16, bool rems = false) {
  const loom::scene::Scene& scene =
      w.draw([=](loom::window::Window&, loom::app::App&) { return boxed(latex, size, rems); });
  Shown out {{}, &scene};
  w.update([&](loom::window::Window& win, loom::app::App&) {
    const auto& named = win.rendered_frame().named_bounds;
    if (auto it = named.find("formula"); it != named.end()) out.box = it->second;
  });
  return out;
}

// The extent of a page as the element measures it.
std::pair<Point<float>, Point<float>> extent(const frame::Frame& page) {
  // The corners start as the page's own rectangle and frame_bounds moves them outward in place, so
  // content well inside the page leaves the extent at the page's size.
  Point<float> min {0, 0};
  Point<float> max {static_cast<float>(page.width()), static_cast<float>(page.height())};
  frame_bounds(page, 0, 0, min, max);
  return {min, max};
}

// Advances are in units of the font size: two advances of 1 at size 10 make a run 20 wide. The
// font and the glyph id are arbitrary, as the measurement rests on the advances and the size.
frame::TextItem run(double size, std::vector<double> advances) {
  frame::TextItem out {shared_manager().fonts->font(6), size, frame::Solid {}, {}, std::nullopt};
  for (double a : advances) out.glyphs.push_back({1, a, 0, 0, 0});
  return out;
}

TEST(FrameBounds, EdgeCases) {
  struct Case {
    const char* name;
    std::vector<std::pair<frame::Point, frame::Item>> items;
    Point<float> min;
    Point<float> max;
  };
  auto group = std::make_shared<frame::Frame>();
  // The offsets add up through the group: pushed at x = 60, translated by 3, with the rectangle at
  // 1 and 4 wide, it ends at 68. Downwards it reaches 0 + 1 + 2 + 4 = 7, which the page's 20
  // already covers.
  group->push({1, 2}, frame::ShapeItem {frame::Rect {4, 4}, std::nullopt, std::nullopt});
  // Each case gives the items and the expected corners on a page of 50 by 20. Text takes its top
  // from the font size: a baseline at 12 with size 16 rises to -4. A line adds its vector to its
  // position, so -3 + 70 ends at 67 and 5 + 30 at 35. With a first advance that is not a number,
  // 40 + 10 * 2 still gives 60.
  const std::vector<Case> cases {
      {"an empty page spans its own size", {}, {0, 0}, {50, 20}},
      {"text rising above the page origin gives a negative min.y", {{{10, 12}, run(16, {0.5, 0.5})}}, {0, -4}, {50, 20}},
      {"text spans its advances and one size above its baseline", {{{40, 30}, run(10, {1, 1})}}, {0, 0}, {60, 30}},
      {"an advance that is not a number counts 0", {{{40, 10}, run(10, {kNan, 2})}}, {0, 0}, {60, 20}},
      {"a line widens to its far end", {{{-3, 5}, frame::ShapeItem {frame::Line {70, 30}, std::nullopt, std::nullopt}}},
       {-3, 0}, {67, 35}},
      {"a rectangle widens to its far corner", {{{45, 18}, frame::ShapeItem {frame::Rect {10, 6}, std::nullopt, {}}}},
       {0, 0}, {55, 24}},
      {"a curve widens by its origin only",
       {{{-5, -6}, frame::ShapeItem {frame::Curve {{frame::MoveTo {{0, 0}}, frame::LineTo {{500, 500}}}}, {}, {}}}},
       {-5, -6}, {50, 20}},
      {"a group's translation moves its items",
       {{{60, 0}, frame::GroupItem {group, frame::Transform::translate(3, 1), false}}}, {0, 0}, {68, 20}},
      {"an image, a link and a tag are not measured",
       {{{-20, -20}, frame::ImageItem {{100, 100}}}, {{-20, -20}, frame::LinkItem {{100, 100}}}, {{-9, -9}, frame::TagItem {}}},
       {0, 0}, {50, 20}},
      {"a position that is not a number is passed over", {{{kNan, kNan}, frame::ShapeItem {frame::Rect {1, 1}, {}, {}}}},
       {0, 0}, {50, 20}},
  };
  for (const Case& c : cases) {
    frame::Frame page({50, 20}, 10);
    for (const auto& [at, item] : c.items) page.push(at, item);
    auto [min, max] = extent(page);
    // A value that is not a number compares unequal even to itself, so one that slipped into the
    // extent would fail these checks as well.
    EXPECT_FLOAT_EQ(min.x, c.min.x) << c.name;
    EXPECT_FLOAT_EQ(min.y, c.min.y) << c.name;
    EXPECT_FLOAT_EQ(max.x, c.max.x) << c.name;
    EXPECT_FLOAT_EQ(max.y, c.max.y) << c.name;
  }
}

TEST(TypstElement, EdgeCases) {
  struct Case {
    const char* name;
    std::function<void(FormulaWindow&)> check;
  };
  const std::vector<Case> cases {
      {"a text style of 1 rem at a rem of 16 px sets the formula at 16 px, logged as 16px",
       [](FormulaWindow& w) {
         xlog::ScopedCapture capture;
         Shown shown = show(w, "x", 1, true);
         EXPECT_TRUE(capture.contains("xmath::typst_element", "font_size=16px"));
         EXPECT_TRUE(capture.contains("xmath::typst_element", "color=Hsla { h: 0.0, s: 0.0, l: 0.0, a: 1.0 }"));
         // The expected extent comes from typesetting the same formula at 16 px directly, so the
         // check covers the rem conversion and not just the logged text.
         auto [min, max] = extent(typeset("x", 16).page());
         // The layout rounds boxes to whole pixels.
         EXPECT_NEAR(shown.box.size.width.value, max.x - min.x, 0.5);
         EXPECT_NEAR(shown.box.size.height.value, max.y - min.y, 0.5);
       }},
      {"text rising above the page's top grows the element and paints lower by as much",
       [](FormulaWindow& w) {
         Typeset t = typeset("x", 16);
         auto [min, max] = extent(t.page());
         // The case means something only if the glyph does rise above the page, so the test stops
         // here if it does not.
         ASSERT_LT(min.y, 0);
         Shown shown = show(w, "x");
         // Subtracting a negative min.y adds the overhang: a page 8 high with min.y at -3 would
         // need an element 11 high.
         EXPECT_NEAR(shown.box.size.height.value, static_cast<float>(t.page().height()) - min.y, 0.5);
         ASSERT_EQ(shown.scene->paths().size(), 1u);
         // The glyph's ink top: its baseline, lowered by -min.y, less its ascent.
         const PlacedGlyph x = t.glyphs.front();
         // The same overhang is added to the paint position, so the glyph's top lands inside the
         // box instead of above it.
         const float top = shown.box.origin.y.value - min.y + static_cast<float>(x.y - ink(x.id, 16).first);
         EXPECT_NEAR(shown.scene->paths()[0].bounds.origin.y.value, top, 0.5);
       }},
      {"a formula that does not convert takes no room and logs one error a layout",
       [](FormulaWindow& w) {
         xlog::ScopedCapture capture;
         Shown first = show(w, "\\frac{a}{");
         Shown second = show(w, "\\frac{a}{");
         EXPECT_EQ(first.box.size.width.value, 0);
         EXPECT_EQ(second.box.size.height.value, 0);
         EXPECT_TRUE(second.scene->paths().empty());
         std::size_t lines = 0;
         // Filtered by target and by the start of the message, because the capture may hold other
         // records. The same broken formula is shown twice and must give two lines: a failure is
         // reported at each layout, even if its result is remembered.
         for (const auto& r : capture.records())
           lines += r.target == "xmath::typst_element" && r.message.starts_with("typst error=unbalanced braces");
         EXPECT_EQ(lines, 2u);
       }},
      {"a formula with two errors logs both in one line",
       [](FormulaWindow& w) {
         xlog::ScopedCapture capture;
         Shown shown = show(w, "\\includegraphics{a.png} \\includegraphics{b.png}");
         EXPECT_EQ(shown.box.size.width.value, 0);
         // The messages are joined by a line break inside one record, and only the first carries
         // the path that was searched.
         EXPECT_TRUE(capture.contains("xmath::typst_element", "typst error=file not found (searched at /a.png)\nfile not found"));
       }},
      {"a negative size is an error; size 0 lays out to nothing",
       [](FormulaWindow& w) {
         xlog::ScopedCapture capture;
         // A negative size is reported as an error and takes no width, while size 0 is an ordinary
         // request whose box is empty in both directions.
         EXPECT_EQ(show(w, "x^2", -16).box.size.width.value, 0);
         EXPECT_TRUE(capture.contains("xmath::typst_element", "typst error=font size must not be negative"));
         Shown zero = show(w, "x^2", 0);
         EXPECT_EQ(zero.box.size.width.value, 0);
         EXPECT_EQ(zero.box.size.height.value, 0);
       }},
  };
  // One window serves all the cases in turn, so each case draws its own formula before it looks at
  // a box or a scene, and opens its own log capture.
  FormulaWindow w(600, 400);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(w);
  }
}

TEST(TypstElement, PaintsInTheTextColourAtTheElementsCorner) {
  FormulaWindow w(600, 400);
  const loom::scene::Scene& scene = w.draw([](loom::window::Window&, loom::app::App&) {
    auto d = loom::components::div();
    auto& s = *d.interactivity.base_style;
    s.padding.left = loom::geometry::DefiniteLength(loom::geometry::AbsoluteLength::pixels(40));
    s.padding.top = loom::geometry::DefiniteLength(loom::geometry::AbsoluteLength::pixels(30));
    s.text.font_size = loom::geometry::AbsoluteLength::pixels(20);
    s.text.color = color::Hsla {0.6f, 0.5f, 0.4f, 1};
    d.children.push_back(TypstElement("\\frac{1}{2}").into_element());
    return std::move(d).into_element();
  });
  // The two digits are drawn as paths and the fraction's rule as a quad, which is why the two are
  // counted apart.
  ASSERT_EQ(scene.paths().size(), 2u);
  ASSERT_EQ(scene.quads().size(), 1u);
  // The colour passes through the source text as bytes.
  for (const auto& path : scene.paths()) {
    // Rounding a channel to a byte moves it by at most 0.5 / 255, about 0.00196. Lightness is the
    // mean of the largest and smallest channels and moves no further, so 2e-3 just covers it.
    EXPECT_NEAR(path.fill.color.h, 0.6f, 2e-3);
    EXPECT_NEAR(path.fill.color.l, 0.4f, 2e-3);
    EXPECT_GE(path.bounds.origin.x.value, 40);
    EXPECT_GE(path.bounds.origin.y.value, 30);
  }
  // The rule runs from the element's left edge.
  EXPECT_FLOAT_EQ(scene.quads()[0].bounds.origin.x.value, 40);
}

TEST(TypstElementDeathTest, AMissingManagerStops) {
  // In this style the child process runs the test binary afresh up to the death statement, instead
  // of going on from a fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        loom_testing::TestAppContext cx;
        loom::window::WindowBuilder builder;
        builder.build_root_view = [](loom::window::Window&, loom::app::App&) -> loom::window::Window::Renderer {
          return {};
        };
        auto handle = cx.update([&](loom::app::App& app) { return app.open_window(std::move(builder)).value(); });
        cx.update([&](loom::app::App& app) {
          (void)app.update_window(handle, [](loom::window::Window& w, loom::app::App&) {
            // The window is opened without a call to set_global, and the element is built only
            // when a frame asks for the root. The stop is therefore expected from the simulated
            // frame below, not from this line.
            w.set_root([](loom::window::Window&, loom::app::App&) { return TypstElement("x").into_element(); });
            w.request_redraw();
          });
        });
        cx.platform().window(handle)->simulate_frame();
      },
      "no global of type xmath::TypstManager exists");
}

TEST(DocumentCache, AFormulaLaidOutAgainIsServedFromTheMemoUntilItIsDropped) {
  // A copy of the shared manager: giving it a memo of its own starts the counts at zero and leaves
  // the manager that other tests use unchanged.
  TypstManager manager = shared_manager();
  manager.documents = std::make_shared<DocumentCache>(2, 1 << 20);
  auto black = color::Hsla::black();
  auto first = compute_paged_document(manager, "x^2", 16, black);
  auto again = compute_paged_document(manager, "x^2", 16, black);
  ASSERT_TRUE(first && again);
  // Compares addresses, since an equal document compiled a second time would not show that the
  // memo was used.
  EXPECT_EQ(first->get(), again->get()) << "the same document, shared";
  // Another size or colour is another source text.
  auto larger = compute_paged_document(manager, "x^2", 32, black);
  auto white = compute_paged_document(manager, "x^2", 16, color::Hsla::white());
  ASSERT_TRUE(larger && white);
  EXPECT_NE(larger->get(), first->get());
  MemoStats stats = manager.documents->stats();
  // Of the four calls so far, only the second repeats an earlier one: one hit and three misses.
  // Three different sources went into a memo bounded at two, so one has been dropped.
  EXPECT_EQ(stats.hits, 1u);
  EXPECT_EQ(stats.misses, 3u);
  EXPECT_EQ(stats.entries, 2u) << "the bound holds";
  // Errors are remembered too, with their text.
  auto bad = compute_paged_document(manager, "\\includegraphics{a.png}", 16, black);
  auto bad_again = compute_paged_document(manager, "\\includegraphics{a.png}", 16, black);
  ASSERT_FALSE(bad || bad_again);
  EXPECT_EQ(bad_again.error().message(), bad.error().message());
  // The first failing call misses and the second is served from the memo, which raises the hits
  // from one to two.
  EXPECT_EQ(manager.documents->stats().hits, 2u);
}

TEST(FormulaCache, AFormulaLaidOutAtEveryFrameIsTypesetOnceForEachSizeAndColour) {
  TypstManager manager = shared_manager();
  manager.documents = std::make_shared<DocumentCache>();
  manager.formulas = std::make_shared<FormulaCache>(2, 1 << 20);
  FormulaWindow w(600, 400, manager);
  const Shown first = show(w, "\\frac{a}{b}");
  // Counted now, before the window draws again, because `first` only points at its scene.
  const std::size_t first_paths = first.scene->paths().size();
  const Shown again = show(w, "\\frac{a}{b}");
  EXPECT_EQ(again.box, first.box);
  EXPECT_EQ(again.scene->paths().size(), first_paths);
  EXPECT_EQ(manager.formulas->stats().misses, 1u);
  EXPECT_EQ(manager.formulas->stats().hits, 1u);
  // The document memo sits behind the formula memo, so a formula hit must not reach it. Hits and
  // misses together count its lookups, and a single one is left from the first frame.
  EXPECT_EQ(manager.documents->stats().hits + manager.documents->stats().misses, 1u)
      << "the second frame compiles nothing, nor builds the source";
  // Another size is another formula; the bound of two holds.
  const Shown larger = show(w, "\\frac{a}{b}", 32);
  // Twice the size should give about twice the height; the factor 1.5 leaves room for boxes
  // rounded to whole pixels.
  EXPECT_GT(larger.box.size.height.value, first.box.size.height.value * 1.5f);
  show(w, "x^2");
  EXPECT_EQ(manager.formulas->stats().entries, 2u);
  // The fraction at 16 px, the fraction at 32 px and x^2 each missed once. The third pushed out an
  // entry, so two remain.
  EXPECT_EQ(manager.formulas->stats().misses, 3u);
  // The least recently used went first: the 16 px fraction is typeset again.
  EXPECT_EQ(show(w, "\\frac{a}{b}").box, first.box);
  EXPECT_EQ(manager.formulas->stats().misses, 4u);
}

TEST(FormulaCache, AnotherColourIsAnotherFormulaAndAFailureIsKeptWithItsText) {
  FormulaCache cache;
  int typeset = 0;
  auto make = [&](std::string error) {
    // The returned maker outlives this call, so it holds the error by value, while the counter is
    // held by reference so that all makers add to the same one.
    return [&typeset, error] {
      ++typeset;
      TypesetFormula out;
      out.error = error;
      out.width = 3;
      return out;
    };
  };
  auto black = cache.get("x", 16, color::Hsla::black(), make("a"));
  auto white = cache.get("x", 16, color::Hsla::white(), make("b"));
  auto black_again = cache.get("x", 16, color::Hsla::black(), make("c"));
  // The third call finds the first entry, so its maker does not run: the count stays at two and
  // the kept error is "a", not "c".
  EXPECT_EQ(typeset, 2);
  EXPECT_EQ(black_again.get(), black.get());
  EXPECT_EQ(black_again->error, "a");
  EXPECT_EQ(white->error, "b");
}

// The glyphs a window shows of a formula at 64 px standing `left` and `top`
// from its corner, by their bounds.
std::vector<Bounds<Pixels>> painted(FormulaWindow& w, float left, float top) {
  const loom::scene::Scene& scene = w.draw([=](loom::window::Window&, loom::app::App&) {
    auto d = loom::components::div();
    auto& s = *d.interactivity.base_style;
    s.display = loom::style::Display::Flex;
    s.margin.left = loom::geometry::Length(Pixels(left));
    s.margin.top = loom::geometry::Length(Pixels(top));
    s.text.font_size = loom::geometry::AbsoluteLength::pixels(64);
    s.text.color = color::Hsla::black();
    d.children.push_back(TypstElement("x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}").into_element());
    return std::move(d).into_element();
  });
  std::vector<Bounds<Pixels>> out;
  // Only paths are collected, so parts drawn as quads, such as a fraction's rule, are not
  // compared.
  for (const auto& path : scene.paths()) out.push_back(path.bounds);
  return out;
}

TEST(TypstElement, PaintsEveryGlyphThatReachesIntoTheWindowAndNoneBeyond) {
  struct Case {
    const char* name;
    float left;
    float top;
  };
  const Case cases[] {
      {"inside", 20, 20},
      {"across the right edge", 450, 20},
      {"across the bottom edge", 20, 330},
      {"across the corner", 500, 350},
      {"off to the right", 700, 20},
      {"off below, its top a pixel past the edge", 20, 401},
  };
  // The large window has room for the whole formula at every position in the table, so it supplies
  // the full list of glyphs from which the small window's share is worked out.
  FormulaWindow small(600, 400);
  FormulaWindow large(2000, 2000);
  const Bounds<Pixels> window {{Pixels(0), Pixels(0)}, {Pixels(600), Pixels(400)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Bounds<Pixels>> expected;
    for (const auto& b : painted(large, c.left, c.top)) {
      const Bounds<Pixels> seen = b.intersect(window);
      // A glyph that merely touches the edge has an intersection without area and is not expected.
      // One that is partly visible is kept with its whole bounds, not the clipped ones, as the
      // small window reports whole bounds too.
      if (seen.size.width.value > 0 && seen.size.height.value > 0) expected.push_back(b);
    }
    // Compared as lists, so the order of painting counts as well. For the formula standing at 700,
    // beyond the 600 px edge, the expected list is empty and the small window must paint no glyph.
    EXPECT_EQ(painted(small, c.left, c.top), expected);
  }
}

}  // namespace
}  // namespace xmath::tests
