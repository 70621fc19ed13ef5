// A window of the application's kit-switched components on the bundled
// fonts: 500 buttons and 50 selects (trigger and popover root), each
// choosing its kit at layout. The frame redrawn in one kit, and the frame
// right after a switch to the other kit. Target: each under 4 ms on CI.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_window.h"
#include "headless/xinit.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "quorvel-ui/components/select/select_content.h"
#include "quorvel-ui/components/select/select_trigger.h"
#include "theme/theme.h"

namespace {

using rich_text_bench::BenchWindow;
namespace pop = quorvel_ui::components::popover;
using quorvel_ui::components::button::Button;
using quorvel_ui::components::select::SelectContent;

constexpr int kButtons = 500;
constexpr int kSelects = 50;

// Builds the whole tree anew on each draw, so the cost of making the components is part of the
// measured frame. Its signature is that of the bench window's Build, which lets callers pass its
// address to draw().
loom::element::AnyElement components_grid(loom::window::Window&, loom::app::App&) {
  auto grid = loom::components::div().style([](loom::style::StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_wrap = loom::style::FlexWrap::Wrap;
    s.size.width = loom::geometry::Length(loom::geometry::px(1600));
    s.gap.width = loom::geometry::DefiniteLength(loom::geometry::px(4));
    s.gap.height = loom::geometry::DefiniteLength(loom::geometry::px(4));
  });
  // Room for all the children at once, so that growing the vector does not add to the frame.
  grid.children.reserve(kButtons + kSelects);
  for (int i = 0; i < kButtons; ++i) {
    auto b = Button::make();
    // Variant and role cycle at different lengths. As 9 and 7 share no factor, all 63 pairs occur,
    // and 500 buttons go through them almost eight times; button 10, for example, gets variant 1
    // and role 3.
    b.button.variant = static_cast<quorvel_ui::components::button::ButtonVariant>(i % 9);
    b.button.role = static_cast<theme::ColorRole>(i % 7);
    // One call site: the index keeps each button's state apart.
    b.inner().element_id = loom::element::ElementId::integer(i);
    grid.children.push_back(std::move(b).child_str("Button").into_element());
  }
  for (int i = 0; i < kSelects; ++i) {
    auto root = pop::popover_root_new_select<SelectContent>();
    // The ids go on after the buttons' 0 to 499, so the selects take 500 to 549 and no two
    // children of the grid share one.
    root.element_id = loom::element::ElementId::integer(kButtons + i);
    auto t = quorvel_ui::components::select::SelectTrigger::make();
    t.placeholder = xstd::SharedString("Choose a model");
    root.trigger = pop::select_root_trigger<SelectContent>(std::move(t));
    // The content is handed over as a function that makes a new SelectContent entity when called,
    // not as an entity made along with the grid.
    root.content_builder = pop::make_content_builder<SelectContent>(
        [](loom::window::Window&, loom::app::App& app) { return std::optional(SelectContent::new_entity(app)); });
    grid.children.push_back(std::move(root).into_element());
  }
  return std::move(grid).into_element();
}

// The same grid of plain boxes with the same labels, for the framework's
// own share of the frame.
loom::element::AnyElement plain_grid(loom::window::Window&, loom::app::App&) {
  // Keep this container's style the same as in components_grid: the comparison only holds while
  // both lay out the same number of children in the same wrapping row.
  auto grid = loom::components::div().style([](loom::style::StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_wrap = loom::style::FlexWrap::Wrap;
    s.size.width = loom::geometry::Length(loom::geometry::px(1600));
    s.gap.width = loom::geometry::DefiniteLength(loom::geometry::px(4));
    s.gap.height = loom::geometry::DefiniteLength(loom::geometry::px(4));
  });
  // One run of ids covers both kinds of box: 499 is the last labelled "Button" and 500 the first
  // labelled "Choose a model".
  for (int i = 0; i < kButtons + kSelects; ++i) {
    grid.children.push_back(loom::components::div()
                                .with_id(loom::element::ElementId::integer(i))
                                .style([](loom::style::StyleRefinement& s) {
                                  s.padding.left = loom::geometry::DefiniteLength(loom::geometry::px(12));
                                  s.padding.right = loom::geometry::DefiniteLength(loom::geometry::px(12));
                                  s.size.height = loom::geometry::Length(loom::geometry::px(32));
                                  s.background = loom::style::Background::solid({0, 0, 0.5f, 1});
                                })
                                .child(i < kButtons ? loom::text::span("Button") : loom::text::span("Choose a model"))
                                .into_element());
  }
  return std::move(grid).into_element();
}

// A bench window that has already drawn the components once. The globals are set before that draw,
// and because it happens in the constructor the timed loops start after the first frame.
struct ComponentsWindow {
  BenchWindow window;
  explicit ComponentsWindow(std::uint8_t variant) {
    window.cx.update([&](loom::app::App& app) {
      headless::init(app);
      app.set_global(theme::Theme::create(variant, std::nullopt, std::nullopt));
    });
    window.draw(&components_grid);
  }
  // Changes the variant in the existing Theme, so window and elements carry on with what they
  // hold. Variant 1 becomes 0 and any other value becomes 1. It does not draw; the caller does
  // that next.
  void switch_kit() {
    window.cx.update([](loom::app::App& app) {
      app.update_global<theme::Theme>([](theme::Theme& t, loom::app::App&) { t.variant = t.variant == 1 ? 0 : 1; });
    });
  }
};

// The window is made outside the loop, so the iterations time only repeated frames in one kit.
void redraw(benchmark::State& state, std::uint8_t variant) {
  ComponentsWindow w(variant);
  for (auto _ : state) w.window.draw(&components_grid);
}
void BM_FrameRadicle(benchmark::State& s) { redraw(s, 0); }
void BM_FrameShadowUI(benchmark::State& s) { redraw(s, 1); }
BENCHMARK(BM_FrameRadicle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameShadowUI)->Unit(benchmark::kMillisecond);

// Draws in the same kind of window as the component runs, so the difference in time comes from
// what the grid holds.
void BM_FramePlainBoxes(benchmark::State& state) {
  ComponentsWindow w(0);
  for (auto _ : state) w.window.draw(&plain_grid);
}
BENCHMARK(BM_FramePlainBoxes)->Unit(benchmark::kMillisecond);

// Each iteration switches the kit and draws the frame after.
void BM_FrameAfterASwitch(benchmark::State& state) {
  // Starting from variant 0, the iterations draw 1, 0, 1 and so on, so the reported time averages
  // both directions. The switch itself is inside the timed part.
  ComponentsWindow w(0);
  for (auto _ : state) {
    w.switch_kit();
    w.window.draw(&components_grid);
  }
}
BENCHMARK(BM_FrameAfterASwitch)->Unit(benchmark::kMillisecond);

}  // namespace
