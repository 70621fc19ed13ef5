// The colour work done once at start-up: parsing the palette's 1,512 values
// and building the 36 built-in colour schemes (504 generator runs).
#include <benchmark/benchmark.h>

#include "theme/color_palette.h"
#include "theme/compute_color_scale_from_leonardo.h"
#include "theme/shadow_ui/polychromy_list.h"

namespace {

void BM_BuildColorPalette(benchmark::State& state) {
  // DoNotOptimize makes the result count as used, so the compiler can't drop the call as dead
  // work.
  for (auto _ : state) benchmark::DoNotOptimize(theme::build_color_palette());
}
BENCHMARK(BM_BuildColorPalette)->Unit(benchmark::kMillisecond);

void BM_BuildShadowUIPolychromies(benchmark::State& state) {
  // Fetched once, ahead of the loop, so the time covers building the schemes from the packs and
  // not getting hold of them.
  auto folder = theme::shadow_ui::embedded_polychromy_packs();
  for (auto _ : state) benchmark::DoNotOptimize(theme::shadow_ui::build_shadow_ui_polychromies(folder));
}
BENCHMARK(BM_BuildShadowUIPolychromies)->Unit(benchmark::kMillisecond);

void BM_ComputeColorScale(benchmark::State& state) {
  // The conversion from RGB also stays outside the timing, which leaves a single generator run per
  // iteration.
  color::Hsla input = color::Rgba { 0.0f, 0.376f, 0.871f, 1.0f }.to_hsla();
  for (auto _ : state) benchmark::DoNotOptimize(theme::compute_color_scale_from_leonardo(input, false));
}
BENCHMARK(BM_ComputeColorScale)->Unit(benchmark::kMicrosecond);

}  // namespace
