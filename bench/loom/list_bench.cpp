// Benchmarks of the virtualised list: frames of a 10,000-row bottom-aligned
// list scrolled by wheel steps, frames while rows are appended as a reply
// streams, and arena allocation and reset of 100,000 elements. A frame's
// cost should follow the rows in view, not the row count.

#include <benchmark/benchmark.h>

#include "loom/app/app.h"
#include "loom/arena/arena.h"
#include "loom/components/div.h"
#include "loom/components/empty.h"
#include "loom/components/list.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_platform.h"

namespace {

using loom::app::App;
using loom::components::ListAlignment;
using loom::components::ListState;
using loom::geometry::px;
using loom::style::StyleRefinement;

StyleRefinement sized(float w, float h) {
  StyleRefinement s;
  s.size.width = loom::geometry::Length(px(w));
  s.size.height = loom::geometry::Length(px(h));
  return s;
}

// A row of a message thread: a box with a few parts, 40 to 100 px tall.
loom::element::AnyElement message_row(std::size_t ix) {
  const float height = 40.0f + float(ix % 7) * 10.0f;
  auto row = loom::components::div().with_id(loom::element::ElementId::integer(ix)).style([height](StyleRefinement& s) {
    s = sized(800, height);
    s.display = loom::style::Display::Flex;
    s.background = loom::style::Background::solid({0, 0, 0.95f, 1});
  });
  for (int i = 0; i < 4; ++i) {
    row.children.push_back(loom::components::div()
                               .style([i](StyleRefinement& s) {
                                 s = sized(100, 20);
                                 s.background = loom::style::Background::solid({0, 0, 0.2f * float(i), 1});
                               })
                               .into_element());
  }
  return std::move(row).into_element();
}

struct ListWindow {
  loom_testing::TestAppContext cx;
  loom::window::AnyWindowHandle handle;
  ListState state;
  std::size_t rows;

  explicit ListWindow(std::size_t count) : state(count, ListAlignment::Bottom, px(1024)), rows(count) {
    loom::window::WindowBuilder builder;
    builder.build_root_view = [](loom::window::Window&, App&) -> loom::window::Window::Renderer { return {}; };
    handle = cx.update([&](App& app) { return app.open_window(std::move(builder)).value(); });
    cx.platform().window(handle)->simulate_resize({px(800), px(600)});
    update([s = state](loom::window::Window& w, App&) {
      w.set_root([s](loom::window::Window&, App&) {
        return loom::components::list(s, [](std::size_t ix, loom::window::Window&, App&) { return message_row(ix); })
            .with_style([](StyleRefinement& st) { st = sized(800, 600); })
            .into_element();
      });
    });
    redraw();
  }
  ~ListWindow() {
    update([](loom::window::Window& w, App&) {
      w.set_root([](loom::window::Window&, App&) { return loom::components::empty(); });
    });
  }
  template <class F>
  void update(F&& f) {
    cx.update([&](App& app) { (void)app.update_window(handle, std::forward<F>(f)); });
  }
  void redraw() {
    update([](loom::window::Window& w, App&) { w.request_redraw(); });  // the effect cycle draws
  }
  void wheel(float dy) {
    cx.platform().window(handle)->simulate_input(
        loom::window::ScrollWheelEvent {{px(400), px(300)}, {loom::window::ScrollDelta::Kind::Pixels, 0, dy}, {}});
  }
};

// Scrolling up and back down by 120 px steps: one frame per step.
void BM_ListWheelFrames(benchmark::State& state) {
  ListWindow w(static_cast<std::size_t>(state.range(0)));
  int step = 0;
  for (auto _ : state) {
    w.wheel((step++ / 50) % 2 == 0 ? 120.0f : -120.0f);
  }
}
BENCHMARK(BM_ListWheelFrames)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A reply streaming in at the end: one row appended and a frame per step.
void BM_ListStreamAppendFrames(benchmark::State& state) {
  ListWindow w(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    w.state.splice_items(w.rows, w.rows, 1);
    ++w.rows;
    w.redraw();
  }
}
BENCHMARK(BM_ListStreamAppendFrames)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// 100,000 elements of 64 bytes allocated, then the arena reset.
void BM_ArenaAllocReset100k(benchmark::State& state) {
  struct Element {
    std::uint64_t words[8] {};
  };
  loom::arena::Arena arena;
  for (auto _ : state) {
    for (int i = 0; i < 100000; ++i) benchmark::DoNotOptimize(arena.alloc(Element {}));
    arena.clear();
  }
}
BENCHMARK(BM_ArenaAllocReset100k)->Unit(benchmark::kMicrosecond);

}  // namespace
