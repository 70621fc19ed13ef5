// Benchmarks of the headless components on a test window: a uniform list
// scrolled by wheel steps (the frame cost must not grow with the row
// count), and a resize drag over 8 panes.

#include <benchmark/benchmark.h>

#include "headless/components/data_grid/data_grid.h"
#include "headless/components/resizer/resizer.h"
#include "headless/components/uniform_list/uniform_list.h"
#include "headless/xinit.h"
#include "loom/app/app.h"
#include "loom/components/div.h"
#include "loom/components/empty.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_platform.h"
#include "theme/theme.h"

namespace {

using loom::app::App;
using loom::element::AnyElement;
using loom::element::ElementId;
using loom::geometry::Length;
using loom::geometry::px;
using loom::style::StyleRefinement;
using loom::window::Window;

// A test app with one open window, ready for input once constructed. The benchmarks send events
// through window() and then call frame(), so each iteration pays for the handling of the input as
// well as the drawing.
struct BenchWindow {
  loom_testing::TestAppContext cx;
  loom::window::AnyWindowHandle handle;

  explicit BenchWindow(std::function<AnyElement(Window&, App&)> root) {
    loom::window::WindowBuilder builder;
    // The window opens with an empty renderer; the real root is set in the next update, once
    // handle names the window.
    builder.build_root_view = [](Window&, App&) -> Window::Renderer { return {}; };
    handle = cx.update([&](App& app) {
      headless::init(app);
      return app.open_window(std::move(builder)).value();
    });
    cx.update([&](App& app) {
      (void)app.update_window(handle, [&](Window& w, App&) { w.set_root(std::move(root)); });
    });
    // Draws once outside the timed loop, so that the first input meets a window that already has
    // its content.
    frame();
  }
  // The body runs before the members are destroyed, so the benchmark's root, with whatever it
  // captured, is replaced while cx is still alive.
  ~BenchWindow() {
    cx.update([&](App& app) {
      (void)app.update_window(handle, [](Window& w, App&) {
        w.set_root([](Window&, App&) { return loom::components::empty(); });
      });
    });
  }
  loom_testing::TestPlatformWindow& window() { return *cx.platform().window(handle); }
  void frame() {
    // Asks for a redraw each time, so that a frame is due even when the input before it changed
    // nothing.
    cx.update([&](App& app) { (void)app.update_window(handle, [](Window& w, App&) { w.request_redraw(); }); });
    window().simulate_frame();
  }
};

AnyElement row(float height) {
  return loom::components::div()
      .style([height](StyleRefinement& s) {
        s.size.width = Length(px(800));
        s.size.height = Length(px(height));
        s.background = loom::style::Background::solid({0, 0, 0.9f, 1});
      })
      .into_element();
}

// 30 rows of 24 px in view; one wheel step of a row, then a frame.
void BM_UniformListWheelFrame(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  headless::components::uniform_list::UniformListScrollHandle handle;
  // The closure takes a copy of handle while the loop below reads the offset through the original,
  // so both must refer to the same scroll state.
  BenchWindow w([count, handle](Window&, App&) {
    return headless::components::uniform_list::UniformList::create(
               ElementId::name("rows"), count,
               [](std::size_t start, std::size_t end, Window&, App&) {
                 std::vector<AnyElement> items;
                 items.reserve(end - start);
                 // Builds only the rows the list asks for, not all count of them; this is what
                 // lets the cost stay level from 1,000 rows to 100,000.
                 for (std::size_t i = start; i < end; ++i) items.push_back(row(24));
                 return items;
               })
        .track_scroll(handle)
        .style([](StyleRefinement& s) {
          s.size.width = Length(px(800));
          s.size.height = Length(px(720));
          s.overflow.y = loom::style::Overflow::Scroll;
        })
        .into_element();
  });
  float direction = -24;
  for (auto _ : state) {
    // The offset goes negative as the list scrolls down. With 1,000 rows the content is 24,000 px
    // high and the view 720, so the wheel turns at -23,280 and again at 0, and the list keeps
    // moving.
    if (handle.base_handle().offset().y.value <= -(static_cast<float>(count) * 24 - 720)) direction = 24;
    if (handle.base_handle().offset().y.value >= 0) direction = -24;
    w.window().simulate_input(
        loom::window::ScrollWheelEvent {{px(400), px(300)}, {loom::window::ScrollDelta::Kind::Pixels, 0, direction}, {}});
    w.frame();
  }
}
BENCHMARK(BM_UniformListWheelFrame)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// 10,000 rows x 20 columns (2 pinned) in 1200 x 800; each step scrolls a
// row down and 50 px sideways (turning at the ends), then a frame.
void BM_DataGridScrollBothWays(benchmark::State& state) {
  using namespace headless::components::data_grid;
  // The root closure creates the entity on its first call and must find the same one on later
  // calls, so the two share this slot. The outer function holds it too, to empty it at the end.
  auto renderer = std::make_shared<std::optional<loom::app::Entity<DataGridRenderer>>>();
  BenchWindow w([renderer](Window&, App& app) {
    if (!app.has_global<theme::Theme>()) app.set_global(theme::Theme::create(0, std::nullopt, std::nullopt));
    if (!*renderer) *renderer = app.new_entity<DataGridRenderer>([](auto&) { return DataGridRenderer {}; });
    DataGrid grid(ElementId::name("grid"));
    (void)std::move(grid)
        .renderer(**renderer)
        .columns([](App&) {
          std::vector<Column> columns;
          for (int i = 0; i < 20; ++i) {
            Column c;
            c.id = xstd::SharedString("c" + std::to_string(i));
            c.default_width = 100;
            // Twenty columns of 100 px make 2,000 px in a grid 1,200 px wide, which leaves room to
            // scroll sideways past the first two, pinned ones.
            c.is_pinned = i < 2;
            c.is_resizable = true;
            columns.push_back(std::move(c));
          }
          return columns;
        })
        .row_count([](App&) { return std::size_t {10000}; })
        .render_cell([](loom::components::Div cell, std::size_t, const ColumnRenderer&, Window&, App&)
                         -> std::optional<loom::components::Div> {
          cell.children.push_back(row(20));
          return cell;
        });
    return loom::components::div()
        .style([](StyleRefinement& s) {
          s.size.width = Length(px(1200));
          s.size.height = Length(px(800));
        })
        .child(std::move(grid).into_element())
        .into_element();
  });
  // Lets waiting tasks run and draws, three times over, so that work put off by the first frames
  // is not timed.
  for (int i = 0; i < 3; ++i) {
    w.cx.run_until_parked();
    w.frame();
  }
  float dy = -32;
  float dx = -50;
  int step = 0;
  for (auto _ : state) {
    // The turn comes by step count, not by position: the first leg has 199 steps, or 6,368 px of
    // wheel movement down, and later legs have 200.
    if (++step % 200 == 0) {
      dy = -dy;
      dx = -dx;
    }
    w.window().simulate_input(
        loom::window::ScrollWheelEvent {{px(600), px(400)}, {loom::window::ScrollDelta::Kind::Pixels, dx, dy}, {}});
    w.frame();
  }
  // Releases the entity while the app still lives. renderer is declared before w, so it would
  // otherwise hold the entity until after w is destroyed.
  w.cx.update([&](App&) { renderer->reset(); });
}
BENCHMARK(BM_DataGridScrollBothWays)->Unit(benchmark::kMicrosecond);

// A drag back and forth over the first boundary of 8 panes in 1600 px.
void BM_ResizerDragOverEightPanes(benchmark::State& state) {
  BenchWindow w([](Window&, App&) {
    auto resizer = headless::components::resizer::Resizer(ElementId::name("panes"))
                       .with_axis(headless::components::Axis::Horizontal);
    for (int i = 0; i < 8; ++i) {
      (void)std::move(resizer).child(
          headless::components::resizer::Resizable().with_id(ElementId::integer(static_cast<std::uint64_t>(i))).min_size(50.0f));
    }
    return loom::components::div()
        .style([](StyleRefinement& s) {
          s.size.width = Length(px(1600));
          s.size.height = Length(px(400));
        })
        .child(std::move(resizer).into_element())
        .into_element();
  });
  // The panes need their sizes before the press below, which aims at a boundary: 1600 px over 8
  // panes puts the first at about 200 px.
  for (int i = 0; i < 3; ++i) {
    w.cx.run_until_parked();
    w.frame();
  }
  auto& win = w.window();
  // Hovers and presses 3 px left of the boundary, then moves to 3 px right of it with the button
  // held, so the drag is under way before timing starts.
  win.simulate_input(loom::window::MouseMoveEvent {{px(197), px(200)}, std::nullopt, {}});
  win.simulate_input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, {px(197), px(200)}, {}, 1});
  win.simulate_input(loom::window::MouseMoveEvent {{px(203), px(200)}, loom::window::MouseButton::Left, {}});
  float x = 203;
  float step = 7;
  for (auto _ : state) {
    x += step;
    // Starting from 203 in steps of 7, x turns at 1407 on the right and at 7 on the left. The next
    // step lands at 1400 or 14, back within the limits, so the sign flips just once a turn.
    if (x > 1400 || x < 10) step = -step;
    win.simulate_input(loom::window::MouseMoveEvent {{px(x), px(200)}, loom::window::MouseButton::Left, {}});
    w.frame();
  }
  // Ends the drag where the pointer last was, outside the timed loop and before w is torn down.
  win.simulate_input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, {px(x), px(200)}, {}, 1});
}
BENCHMARK(BM_ResizerDragOverEightPanes)->Unit(benchmark::kMicrosecond);

}  // namespace
