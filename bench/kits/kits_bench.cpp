// A frame's worth of button recipes: 1,000 headless buttons of every
// variant, size and role dressed by each kit and their five style lists
// folded as the headless button does at layout. The target is under 1 ms
// a frame. "Bare" makes the same buttons without dressing them.
#include <benchmark/benchmark.h>

#include <vector>

#include "headless/components/button/button.h"
#include "radicle/components/button/button.h"
#include "shadow-ui/components/button/button.h"
#include "theme/theme.h"

namespace {

using headless::components::button::Button;
using headless::components::button::ButtonSize;
using headless::components::button::ButtonVariant;

constexpr int kButtons = 1000;

Button make_button(int i) {
  Button b = Button::make(loom::element::ElementId::integer(i));
  b.variant = static_cast<ButtonVariant>(i % 10);
  b.size = static_cast<ButtonSize>(i % 4);
  b.role = static_cast<theme::ColorRole>(i % 7);
  b.disabled = i % 11 == 0;
  b.high_contrast = i % 5 == 0;
  return b;
}

void fold(const Button& b) {
  benchmark::DoNotOptimize(loom::style::fold_style_modifiers(b.base_modifiers));
  benchmark::DoNotOptimize(loom::style::fold_style_modifiers(b.hover_modifiers));
  benchmark::DoNotOptimize(loom::style::fold_style_modifiers(b.active_modifiers));
  benchmark::DoNotOptimize(loom::style::fold_style_modifiers(b.focus_modifiers));
  benchmark::DoNotOptimize(loom::style::fold_style_modifiers(b.selected_modifiers));
}

// The recipes alone, or with the five folds of layout as well.
template <void (*Styles)(Button&, const theme::Theme&), bool kFold>
void BM_ButtonRecipes(benchmark::State& state, std::uint8_t variant) {
  theme::Theme theme = theme::Theme::create(variant, std::nullopt, std::nullopt);
  for (auto _ : state) {
    for (int i = 0; i < kButtons; ++i) {
      Button b = make_button(i);
      Styles(b, theme);
      if constexpr (kFold) fold(b);
      benchmark::DoNotOptimize(b);
    }
  }
  state.SetItemsProcessed(state.iterations() * kButtons);
}

using radicle::components::button::radicle_button_styles;
using shadow_ui::components::button::shadow_ui_button_styles;
void BM_RadicleRecipes(benchmark::State& s) { BM_ButtonRecipes<radicle_button_styles, false>(s, 0); }
void BM_ShadowUIRecipes(benchmark::State& s) { BM_ButtonRecipes<shadow_ui_button_styles, false>(s, 1); }
void BM_RadicleRecipesAndFolds(benchmark::State& s) { BM_ButtonRecipes<radicle_button_styles, true>(s, 0); }
void BM_ShadowUIRecipesAndFolds(benchmark::State& s) { BM_ButtonRecipes<shadow_ui_button_styles, true>(s, 1); }
void BM_BareButtons(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kButtons; ++i) benchmark::DoNotOptimize(make_button(i));
  }
  state.SetItemsProcessed(state.iterations() * kButtons);
}

BENCHMARK(BM_RadicleRecipes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShadowUIRecipes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RadicleRecipesAndFolds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShadowUIRecipesAndFolds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareButtons)->Unit(benchmark::kMicrosecond);

}  // namespace
