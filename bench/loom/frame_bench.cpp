// Benchmarks of frame drawing: a chat-like window of 1,000 rows of 10
// elements each (a first frame, a redraw with every row a cached view, a
// redraw after one row changed), 100,000 bounds-tree inserts and a hit test
// over 10,000 hitboxes.

#include <benchmark/benchmark.h>

#include <random>

#include "bounds-tree/bounds_tree.h"
#include "loom/app/app.h"
#include "loom/components/any_view.h"
#include "loom/components/any_view_render.h"
#include "loom/components/div.h"
#include "loom/components/empty.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_platform.h"

namespace {

using loom::app::App;
using loom::app::Context;
using loom::components::AnyView;
using loom::components::div;
using loom::geometry::px;
using loom::style::StyleRefinement;

constexpr int kRows = 1000;

// Sets only width and height and leaves the rest of the refinement at its defaults. Assigning the
// result to a style therefore replaces whatever that style held before.
StyleRefinement sized(float w, float h) {
  StyleRefinement s;
  s.size.width = loom::geometry::Length(px(w));
  s.size.height = loom::geometry::Length(px(h));
  return s;
}

// The unit that is cached and notified separately. Each row renders ten elements: the clickable
// outer box and nine small children.
struct Row {
  int index;
  loom::element::AnyElement render(loom::window::Window&, App&) {
    auto row = div()
                   .with_id(loom::element::ElementId::integer(static_cast<std::uint64_t>(index)))
                   .style([](StyleRefinement& s) {
                     // This assignment overwrites the whole refinement, so it has to come before
                     // display and background are set.
                     s = sized(800, 30);
                     s.display = loom::style::Display::Flex;
                     s.background = loom::style::Background::solid({0, 0, 0.95f, 1});
                   })
                   .on_click([](const loom::components::ClickEvent&, loom::window::Window&, App&) {});
    for (int i = 0; i < 9; ++i) {
      row.children.push_back(div()
                                 .style([i](StyleRefinement& s) {
                                   s = sized(40, 20);
                                   // The third component runs from 0 for the first child to 0.8
                                   // for the ninth, so the nine backgrounds differ.
                                   s.background = loom::style::Background::solid({0, 0, 0.1f * float(i), 1});
                                 })
                                 .into_element());
    }
    return std::move(row).into_element();
  }
};

// Holds a view per row rather than the row entities, so rendering the list only turns each view
// into an element.
struct Chat {
  std::vector<AnyView> rows;
  loom::element::AnyElement render(loom::window::Window&, App&) {
    auto list = div().style([](StyleRefinement& s) {
      s.display = loom::style::Display::Flex;
      s.flex_direction = loom::style::FlexDirection::Column;
      s.overflow.y = loom::style::Overflow::Hidden;
    });
    list.children.reserve(rows.size());
    for (const auto& row : rows) list.children.push_back(row.into_element());
    return std::move(list).into_element();
  }
};

// Owns the test app, one open window and the entity handles that the benchmarks use to choose what
// to notify. cx is declared first and so destroyed last, after every handle below it.
struct ChatWindow {
  loom_testing::TestAppContext cx;
  loom::window::AnyWindowHandle handle;
  std::vector<loom::entity::Entity<Row>> rows;
  loom::entity::Entity<Chat> chat;

  ChatWindow() {
    loom::window::WindowBuilder builder;
    // The window opens before any entity exists, so it starts with an empty renderer. The real
    // root is installed at the end of the constructor.
    builder.build_root_view = [](loom::window::Window&, App&) -> loom::window::Window::Renderer { return {}; };
    handle = cx.update([&](App& app) { return app.open_window(std::move(builder)).value(); });
    cx.update([&](App& app) {
      std::vector<AnyView> views;
      for (int i = 0; i < kRows; ++i) {
        rows.push_back(app.new_entity<Row>([i](Context<Row>&) { return Row {i}; }));
        // The size given to the cached view repeats the one Row::render sets on its outer box, so
        // the two should be changed together.
        views.push_back(AnyView::from(rows.back()).cached(sized(800, 30)));
      }
      chat = app.new_entity<Chat>([&](Context<Chat>&) { return Chat {views}; });
      auto root = AnyView::from(chat);
      (void)app.update_window(handle, [root](loom::window::Window& w, App&) {
        // root is captured by value at both levels because the renderer is called long after this
        // local has gone.
        w.set_root([root](loom::window::Window&, App&) { return root.into_element(); });
      });
    });
  }
  ~ChatWindow() {
    // The installed renderer captures a view of the chat, and the chat holds a view of each row.
    // Replacing the root comes first, so that closure is out of the way before the entity handles
    // are dropped below.
    cx.update([&](App& app) {
      (void)app.update_window(handle, [](loom::window::Window& w, App&) {
        w.set_root([](loom::window::Window&, App&) { return loom::components::empty(); });
      });
    });
    rows.clear();
    chat = {};
  }
  // Marks the window itself for drawing and notifies no entity, unlike notify, which goes through
  // the id of one entity.
  void redraw_all() {
    cx.update([&](App& app) { (void)app.update_window(handle, [](loom::window::Window& w, App&) { w.request_redraw(); }); });
  }
  void notify(loom::entity::EntityId id) {
    cx.update([&](App& app) { app.notify(id); });
  }
  std::size_t arena_chunks() {
    std::size_t n = 0;
    cx.update([&](App& app) { n = app.element_arena().chunk_count(); });
    return n;
  }
};

// Every row rendered, laid out, prepainted and painted.
void BM_ChatFirstFrame(benchmark::State& state) {
  // Building the window and its 1,000 entities happens outside the timed loop.
  ChatWindow w;
  for (auto _ : state) w.redraw_all();  // the effect cycle draws the dirty window
}
BENCHMARK(BM_ChatFirstFrame)->Unit(benchmark::kMillisecond);

// The root renders again; every row is a cache hit.
void BM_ChatRedrawAllRowsCached(benchmark::State& state) {
  ChatWindow w;
  // An untimed frame first, so that the timed ones have earlier row output to reuse.
  w.redraw_all();
  std::size_t chunks = w.arena_chunks();
  // Only the chat entity is notified; no row is, which is what leaves their cached views usable.
  for (auto _ : state) w.notify(w.chat.entity_id());
  // Equal before and after values mean that the element arena ended the run with as many chunks as
  // it had after the first frame.
  state.counters["arena_chunks_before"] = static_cast<double>(chunks);
  state.counters["arena_chunks_after"] = static_cast<double>(w.arena_chunks());
}
BENCHMARK(BM_ChatRedrawAllRowsCached)->Unit(benchmark::kMillisecond);

// One row notified: it renders, the other 999 are reused.
void BM_ChatRedrawOneRowChanged(benchmark::State& state) {
  ChatWindow w;
  w.redraw_all();
  for (auto _ : state) w.notify(w.rows[500].entity_id());
}
BENCHMARK(BM_ChatRedrawOneRowChanged)->Unit(benchmark::kMillisecond);

void BM_BoundsTreeInsert100k(benchmark::State& state) {
  // The fixed seed gives every run the same boxes, so timings can be compared.
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> pos(0, 2000);
  std::uniform_real_distribution<float> size(1, 60);
  std::vector<bounds_tree::Bounds> boxes(100000);
  // Braced initialisers are evaluated left to right, so the two positions are drawn before the two
  // sizes in a fixed order.
  for (auto& b : boxes) b = {pos(rng), pos(rng), size(rng), size(rng)};
  bounds_tree::BoundsTree tree;
  for (auto _ : state) {
    // Without this each iteration would insert into a tree still holding the boxes of the earlier
    // ones. Its cost is part of the measured time.
    tree.clear();
    for (const auto& b : boxes) benchmark::DoNotOptimize(tree.insert(b));
    benchmark::DoNotOptimize(tree.root());  // the tree is placed when first read
  }
}
BENCHMARK(BM_BoundsTreeInsert100k)->Unit(benchmark::kMillisecond);

void BM_HitTest10kHitboxes(benchmark::State& state) {
  std::vector<loom::window::Hitbox> boxes(10000);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    boxes[i].id = {i + 1};
    // Lays the boxes out as a 100 by 100 grid of 10 px cells. Box 5050 starts at (500, 500), so
    // the tested point (505, 505) is its centre and lies in no other box.
    boxes[i].bounds = {{px(float(i % 100) * 10), px(float(i / 100) * 10)}, {px(10), px(10)}};
    // The mask covers the whole 1000 px grid, so it clips none of the boxes.
    boxes[i].content_mask = loom::scene::ContentMask::from_bounds({{px(0), px(0)}, {px(1000), px(1000)}});
  }
  for (auto _ : state) benchmark::DoNotOptimize(loom::window::hit_test(boxes, {px(505), px(505)}));
}
BENCHMARK(BM_HitTest10kHitboxes)->Unit(benchmark::kMicrosecond);

}  // namespace
