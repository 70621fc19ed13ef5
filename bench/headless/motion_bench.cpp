// Motion values stepped per frame: 10,000 springs in one frame, and one
// Motion re-targeting and stepping all sixteen of its values every frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "common/brief_run.h"
#include "headless/components/motion/motion/motion.h"
#include "loom/tests/element_fixture.h"

namespace {

using headless::components::motion::Instant;
using headless::components::motion::MotionProperty;
using headless::components::motion::MotionRenderer;
using headless::components::motion::MotionSettings;
using headless::components::motion::MotionValue;
using namespace std::chrono_literals;

void BM_StepTenThousandValues(benchmark::State& state) {
  loom_testing::TestAppContext cx;
  std::vector<MotionValue> values;
  values.reserve(10'000);
  Instant now = Instant {} + std::chrono::hours(1);
  for (int i = 0; i < 10'000; ++i) {
    values.emplace_back(0.0f);
    // Targets run from 100 to 106, so the values do not all follow one identical course.
    values.back().animate_to(100.0f + static_cast<float>(i % 7), now);
  }
  // The whole loop runs inside one update, since tick needs the App; entering the update is thus
  // not timed.
  cx.update([&](loom::app::App& app) {
    for (auto _ : state) {
      // Time is moved by hand, a sixtieth of a second a frame, so the springs advance alike
      // however fast the loop runs.
      now += 16'666'667ns;
      for (auto& v : values) {
        // A value whose tick returns false is sent to the other side, so work never runs out: one
        // resting at 103 heads for 0, and from there for 100.
        if (!v.tick(now, app)) v.animate_to(v.current() > 50 ? 0.0f : 100.0f, now);
      }
      benchmark::DoNotOptimize(values.data());
    }
  });
  // Counts values rather than frames, so the rate is per value while the time is per 10,000.
  state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_StepTenThousandValues)->Unit(benchmark::kMicrosecond);

MotionSettings all_properties(float phase) {
  MotionSettings s;
  for (std::size_t i = 0; i < headless::components::motion::kScalarProperties; ++i) {
    s.animate.values.values[i] = phase + static_cast<float>(i);
  }
  s.animate.values.border_color = color::Hsla {phase / 10, 0.5f, 0.5f, 1};
  s.child = loom::components::div();
  return s;
}

void BM_MotionRetargetsSixteenValuesEachFrame(benchmark::State& state) {
  loom::tests::ElementWindow w;
  w.frame([&](loom::window::Window& window, loom::app::App& app) {
    MotionRenderer r;
    r.initialise(all_properties(0), app.background_executor().now(), app);
    float phase = 0;
    for (auto _ : state) {
      // phase climbs to 11 and then drops to 0, so it differs from one frame to the next and each
      // render meets new targets.
      phase = phase > 10 ? 0 : phase + 1;
      r.settings = all_properties(phase);
      w.cx.platform().advance_clock_without_running(16'666'667ns);
      benchmark::DoNotOptimize(r.render(window, app));
    }
  });
}
BENCHMARK(BM_MotionRetargetsSixteenValuesEachFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(brief_run::iterations(20'000));

}  // namespace
