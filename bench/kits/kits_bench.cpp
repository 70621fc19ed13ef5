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

template <Button (*Styles)(Button, const theme::Theme&)>
void BM_ButtonRecipes(benchmark::State& state, std::uint8_t variant) {
  theme::Theme theme = theme::Theme::create(variant, std::nullopt, std::nullopt);
  for (auto _ : state) {
    for (int i = 0; i < kButtons; ++i) fold(Styles(make_button(i), theme));
  }
  state.SetItemsProcessed(state.iterations() * kButtons);
}

void BM_RadicleButtons(benchmark::State& state) { BM_ButtonRecipes<radicle::components::button::radicle_button_styles>(state, 0); }
void BM_ShadowUIButtons(benchmark::State& state) {
  BM_ButtonRecipes<shadow_ui::components::button::shadow_ui_button_styles>(state, 1);
}
void BM_BareButtons(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kButtons; ++i) fold(make_button(i));
  }
  state.SetItemsProcessed(state.iterations() * kButtons);
}

BENCHMARK(BM_RadicleButtons)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShadowUIButtons)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareButtons)->Unit(benchmark::kMicrosecond);

}  // namespace
