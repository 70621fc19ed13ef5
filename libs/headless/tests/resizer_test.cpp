/*
 * Drives the resizer through a real view: frames are drawn, the mouse is pressed, moved and
 * released, and the outcome is read back. ResizerWindow rebuilds the element tree in each frame
 * from its pane names, while one ResizerRenderer entity carries the sizes from frame to frame.
 * Tests compare the sizes stored there with the widths laid out in the last frame. After a change
 * to the panes, settle() has to run before anything is read.
 */
#include "headless/components/resizer/resizer.h"

#include <gtest/gtest.h>

#include "headless/xinit.h"
#include "loom/tests/view_fixture.h"

namespace headless::components::resizer {
namespace {

using loom::app::App;
using loom::element::ElementId;
using loom::geometry::Length;
using loom::geometry::px;
using loom::style::StyleRefinement;
using loom::tests::ViewWindow;
using loom::window::Window;

// A horizontal resizer filling a 1000 x 200 box; the test picks the panes.
struct ResizerWindow {
  // Read anew in each frame by the root closure, so a test may replace the list and call settle()
  // to add or remove panes.
  std::vector<std::string> panes;
  // Matched to the panes by index; it may be shorter than the list, and an empty function leaves
  // its pane as built.
  std::vector<std::function<Resizable(Resizable)>> configure;
  Axis axis = Axis::Horizontal;
  int resized = 0;
  int resize_ended = 0;
  ViewWindow view;
  // Empty until the first frame creates it. The constructor ends with settle(), so size_of() can
  // dereference it afterwards.
  std::optional<loom::app::Entity<ResizerRenderer>> renderer;

  explicit ResizerWindow(std::vector<std::string> names, bool init = true,
                         std::vector<std::function<Resizable(Resizable)>> configure_panes = {},
                         Axis resizer_axis = Axis::Horizontal)
      : panes(std::move(names)), configure(std::move(configure_panes)), axis(resizer_axis) {
    // Has to come before the first frame, because drawing a handle needs the global that init sets
    // up. The death test passes false to leave it out.
    if (init) view.cx.update([](App& app) { headless::init(app); });
    *view.root = [this](Window&, App& app) {
      // Created once and then reused: a new renderer in each frame would lose the sizes a drag has
      // stored.
      if (!renderer) renderer = app.new_entity<ResizerRenderer>([](auto&) { return ResizerRenderer {}; });
      Resizer resizer = Resizer(ElementId::name("resizer"))
                            .with_axis(axis)
                            .renderer(*renderer)
                            .on_resize([this](const auto&, App&) { ++resized; })
                            .on_resize_end([this](const auto&, App&) { ++resize_ended; });
      for (std::size_t i = 0; i < panes.size(); ++i) {
        // The content fills its pane completely, so the bounds recorded under the pane's name have
        // the pane's own width.
        auto content = loom::components::div().style([](StyleRefinement& s) {
          s.size.width = Length(loom::geometry::DefiniteLength::fraction(1));
          s.size.height = Length(loom::geometry::DefiniteLength::fraction(1));
        });
        content.interactivity.bounds_name = panes[i];
        Resizable pane = Resizable().with_id(ElementId::name(panes[i])).child(std::move(content).into_element());
        if (i < configure.size() && configure[i]) pane = configure[i](std::move(pane));
        // The builders change the value in place.
        (void)std::move(resizer).child(std::move(pane));
      }
      return loom::components::div()
          .style([](StyleRefinement& s) {
            s.size.width = Length(px(1000));
            s.size.height = Length(px(200));
          })
          .child(std::move(resizer).into_element())
          .into_element();
    };
    settle();
  }
  // Draws until no redraw is pending.
  void settle() {
    // Each round forces a redraw, draws and runs the queued work, so that a size stored during one
    // frame is laid out in a following one.
    for (int i = 0; i < 4; ++i) {
      view.update([](Window& w, App&) { w.request_redraw(); });
      view.frame();
      view.cx.run_until_parked();
    }
  }
  // Returns the stored size, which a pane no longer shown can still have. -1 means that the
  // renderer doesn't know the pane or that it has no size yet.
  float size_of(const std::string& name) {
    float size = -1;
    view.cx.update([&](App& app) {
      auto pane = renderer->read(app).resizable(ElementId::name(name));
      if (pane) size = pane->read(app).size.value_or(-1);
    });
    return size;
  }
  // The widths the panes were laid out at in the last frame.
  std::vector<float> widths() {
    std::vector<float> out;
    view.update([&](Window& w, App&) {
      for (const auto& name : panes) {
        // Looks in the last rendered frame only, so a pane that wasn't drawn there gives -1 even
        // if the renderer still stores a size for it.
        auto it = w.rendered_frame().named_bounds.find(name);
        out.push_back(it == w.rendered_frame().named_bounds.end() ? -1 : it->second.size.width.value);
      }
    });
    return out;
  }
  std::vector<float> sizes() {
    std::vector<float> out;
    for (const auto& name : panes) out.push_back(size_of(name));
    return out;
  }
  // The start has to lie on a handle, which means within a few pixels of a boundary. Both moves
  // carry the left button, and y 100 is the middle of the 200 px box.
  void drag(float from, float to) {
    view.press(from, 100);
    view.input(loom::window::MouseMoveEvent {{px(from + 5), px(100)}, loom::window::MouseButton::Left, {}});
    view.input(loom::window::MouseMoveEvent {{px(to), px(100)}, loom::window::MouseButton::Left, {}});
    view.release(to, 100);
    settle();
  }
};

TEST(Resizer, TwoUnsizedPanesShareTheRow) {
  ResizerWindow t({"a", "b"});
  EXPECT_EQ(t.sizes(), (std::vector<float> {500, 500}));
}

TEST(Resizer, ThreePanesRoundAndTheLastTakesTheRest) {
  // No pane is marked flexible, so the last one takes the pixel that rounding leaves over: 3 * 333
  // = 999.
  ResizerWindow t({"a", "b", "c"});
  EXPECT_EQ(t.sizes(), (std::vector<float> {333, 333, 334}));
}

TEST(Resizer, ADefaultSizeIsTakenFirstAndTheFlexibleLastTakesTheRest) {
  ResizerWindow t({"sidebar", "content"}, true, {[](Resizable p) { return std::move(p).default_size(240.0f); }});
  EXPECT_EQ(t.sizes(), (std::vector<float> {240, 760}));
}

TEST(Resizer, AFlexiblePaneAbsorbsTheDifference) {
  // Marking the first pane flexible replaces the last pane in that role: the 400 px left over
  // after 3 * 200 go to "a", and "c" stays at 200.
  ResizerWindow t({"a", "b", "c"}, true,
                  {[](Resizable p) { return std::move(p).default_size(200.0f).flexible(true); },
                   [](Resizable p) { return std::move(p).default_size(200.0f); },
                   [](Resizable p) { return std::move(p).default_size(200.0f); }});
  EXPECT_EQ(t.sizes(), (std::vector<float> {600, 200, 200}));
}

TEST(Resizer, DraggingTheFirstBoundaryTakesFromTheNearestPaneFirst) {
  ResizerWindow t({"a", "b", "c"});
  ASSERT_EQ(t.sizes(), (std::vector<float> {333, 333, 334}));
  // The first handle's grab area spans x 328..337.
  t.drag(331, 431);
  // The boundary follows the pointer (x 431); the second pane gives the 98 px.
  std::vector<float> after = t.sizes();
  EXPECT_EQ(after, (std::vector<float> {431, 235, 334}));
  // The number of resize calls depends on the moves and frames, so only their presence is checked;
  // the end call must come exactly once per drag.
  EXPECT_GT(t.resized, 0);
  EXPECT_EQ(t.resize_ended, 1);
  // Far forward: the two others stop at their 100 px minimum.
  t.drag(after[0] - 2, 990);
  EXPECT_EQ(t.sizes(), (std::vector<float> {800, 100, 100}));
  EXPECT_EQ(t.resize_ended, 2);
}

// Flexible panes take their stored sizes as their basis: a drag between
// two of them shows, rather than both keeping an equal share.
TEST(Resizer, FlexiblePanesAreLaidOutAtTheirSizes) {
  auto flexible = [](Resizable p) { return std::move(p).flexible(true); };
  ResizerWindow t({"a", "b", "c"}, true, {flexible, flexible, flexible});
  // The start comes from the laid-out width, so the press lands on the handle wherever the first
  // boundary was drawn.
  t.drag(t.widths()[0] - 2, 431);
  EXPECT_EQ(t.sizes()[0], 431);
  EXPECT_EQ(t.widths(), t.sizes()) << "laid out as stored";
  EXPECT_LT(t.widths()[1], 300) << "the next pane gave the room";
}

TEST(Resizer, APanesOwnHandleRendererWinsOverTheGlobal) {
  // Shared because the closures are copied; each copy has to add to the same count.
  auto calls = std::make_shared<int>(0);
  ResizerWindow t({"a", "b"}, true,
                  {[calls](Resizable p) {
                    return std::move(p).handle_renderer([calls](loom::components::Div line, Window&, App&) {
                      ++*calls;
                      return line;
                    });
                  }});
  EXPECT_GT(*calls, 0);
  // The global's black line is drawn for the second pane only.
  std::string scene = t.view.frame();
  // Each pane is 500 wide and a handle's line takes its last pixel, hence x 999 for "b" and 499
  // for "a". The custom renderer returns the line unstyled, so nothing is painted at 499.
  EXPECT_NE(scene.find("quad 999,0 1x200"), std::string::npos) << scene;
  EXPECT_EQ(scene.find("quad 499,0 1x200"), std::string::npos) << scene;
}

TEST(Resizer, AVerticalResizerSharesTheHeight) {
  ResizerWindow t({"top", "bottom"}, true, {}, Axis::Vertical);
  // The box is 200 high, and half of it is 100.
  EXPECT_EQ(t.sizes(), (std::vector<float> {100, 100}));
}

TEST(Resizer, AReleaseWithoutADragEndsNothing) {
  ResizerWindow t({"a", "b"});
  // x 100 is well inside the first pane, far from the boundary at 500, so the press doesn't take
  // hold of a handle.
  t.view.press(100, 100);
  t.view.release(100, 100);
  EXPECT_EQ(t.resize_ended, 0);
  EXPECT_EQ(t.resized, 0);
}

TEST(Resizer, ThePaneThatLeftKeepsItsSizeButNoRoom) {
  ResizerWindow t({"a", "b", "c"});
  ASSERT_EQ(t.sizes(), (std::vector<float> {333, 333, 334}));
  t.panes = {"a", "c"};
  t.settle();
  // The last (flexible) pane takes the room "b" left; "b" keeps 333.
  EXPECT_EQ(t.size_of("a"), 333);
  EXPECT_EQ(t.size_of("c"), 667);
  EXPECT_EQ(t.size_of("b"), 333);
  // Drags count only the panes shown.
  t.drag(331, 431);
  // Only the sum is checked: whatever "a" gains has to come from "c", with the hidden "b" neither
  // giving nor taking.
  EXPECT_EQ(t.size_of("a") + t.size_of("c"), 1000);
  EXPECT_EQ(t.size_of("b"), 333);
  // Back again with its size.
  t.panes = {"a", "b", "c"};
  // "a" and "c" filled the 1000 px by themselves, so they have to give up 333 between them for "b"
  // to return at its old size.
  t.settle();
  EXPECT_EQ(t.size_of("b"), 333);
  EXPECT_EQ(t.size_of("a") + t.size_of("b") + t.size_of("c"), 1000);
}

TEST(ResizerDeathTest, AHandleWithoutTheGlobalStops) {
  // The constructor itself has to die, since its settle() draws the first frame and with it the
  // handle.
  EXPECT_DEATH(ResizerWindow t({"a"}, false),
               "no global of type "
               "headless::components::resizer::resizer_components::resizer_components::ResizerComponents exists");
}

TEST(ResizableRendererDeathTest, AConfigurationReadBeforeLayoutStops) {
  ResizableRenderer renderer;
  // A renderer made directly, without a layout having given it a configuration, must stop the
  // process here instead of returning a default size.
  EXPECT_DEATH((void)renderer.pane_size(), "default option value must be present");
}

}  // namespace
}  // namespace headless::components::resizer
