// A select of 1,000 items on a test window: opening it (the press that
// builds the list, places it under its trigger and draws it), moving the
// highlight by one row through the default "down" and "up" bindings, and
// closing it with escape (the overlay removed, the focus returned).

#include <benchmark/benchmark.h>

#include <optional>

#include "headless/components/popover/popover_root.h"
#include "headless/components/select/select_content.h"
#include "headless/tests/overlay_fixture.h"

namespace {

using loom::app::App;
using loom::element::ElementId;
using loom::geometry::px;
using loom::window::Window;
using namespace headless::components;

// With items numbered from 0 to 999, the selected index 500 set below lies in the middle, leaving
// rows to scroll to on both sides.
constexpr std::size_t kItems = 1000;

// Holds one window and the list state most recently built by the popover's content builder. Both
// builder lambdas capture this, so the object must stay where it was constructed while the window
// can still call them.
struct SelectBench {
  headless::tests::OverlayWindow w;
  select::SelectListStateRc list;

  SelectBench() {
    *w.build = [this](Window&, App&) {
      popover::PopoverRoot<select::SelectContent> root(ElementId::name("select"));
      popover::PopoverAnchor a;
      a.popover_anchor_type = popover::PopoverAnchorType::Component;
      a.component_corner = loom::geometry::Corner::BottomLeft;
      root.anchor = a;
      root.trigger = popover::div_trigger<select::SelectContent>(loom::tests::swatch(100, 20).with_id(ElementId::name("t")));
      root.content_builder = popover::make_content_builder<select::SelectContent>(
          [this](Window&, App& app) -> std::optional<loom::entity::Entity<select::SelectContent>> {
            list = select::select_content::new_list_state();
            {
              // The inner block ends the mutable borrow before the same list is handed to
              // new_entity.
              auto l = list->borrow_mut();
              l->selected_index = 500;
              l->entries.reserve(kItems);
              for (std::size_t k = 0; k < kItems; ++k) {
                select::SelectItem item;
                item.index = k;
                item.base_style.size.height = loom::geometry::Length(px(24));
                item.base_style.size.width = loom::geometry::Length(px(200));
                l->entries.push_back(select::SelectEntry::of_item(std::move(item)));
              }
            }
            return select::SelectContent::new_entity(list, popover::new_popover_content(app), app);
          });
      return std::move(root).into_element();
    };
    w.redraw();
  }
  // The trigger swatch is 100 by 20, so this point is its centre when it lies at the window's
  // origin.
  void open() { w.click(50, 10); }
  void close() { w.key("escape"); }
};

void BM_SelectOpen(benchmark::State& state) {
  SelectBench b;
  for (auto _ : state) {
    b.open();
    // Closing is left out of the time but must happen, or the next press would meet an open
    // popover.
    state.PauseTiming();
    b.close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SelectOpen)->Unit(benchmark::kMillisecond);

void BM_SelectNavigate(benchmark::State& state) {
  SelectBench b;
  b.open();
  std::size_t i = 0;
  for (auto _ : state) {
    // Presses 0 to 399 go down and 400 to 799 go up, so the highlight swings over 400 rows.
    // Starting from row 500 it would turn at 900, short of the last row.
    b.w.key((i++ / 400) % 2 == 0 ? "down" : "up");
  }
}
BENCHMARK(BM_SelectNavigate)->Unit(benchmark::kMillisecond);

void BM_SelectClose(benchmark::State& state) {
  SelectBench b;
  for (auto _ : state) {
    // Opening is only preparation here, so the clock runs for the escape key alone.
    state.PauseTiming();
    b.open();
    state.ResumeTiming();
    b.close();
  }
}
BENCHMARK(BM_SelectClose)->Unit(benchmark::kMillisecond);

}  // namespace
