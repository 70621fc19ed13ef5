#pragma once
// The "Shadow UI" look of the headless slider: root box, track, range and
// thumb refinements from the active colour scheme by variant, role and
// high contrast, and the slider's disabled flag and orientation.

#include <cstdint>

#include "headless/components/slider/slider.h"
#include "loom/style/style.h"
#include "theme/theme.h"

namespace shadow_ui::components::slider {

using headless::components::slider::SliderProps;

struct SliderAppearance {
  // Classic 0, Surface 1, Soft 2; larger values read as Soft.
  std::uint8_t variant { 1 };
  theme::ColorRole role { theme::ColorRole::Primary };
  bool high_contrast { false };
};

loom::style::StyleRefinement shadow_ui_slider_root_style(loom::style::StyleRefinement r, const SliderProps& slider,
                                                         const theme::Theme& theme);
loom::style::StyleRefinement shadow_ui_slider_track_style(loom::style::StyleRefinement r, const SliderProps& slider,
                                                          const SliderAppearance& look, const theme::Theme& theme);
loom::style::StyleRefinement shadow_ui_slider_range_style(loom::style::StyleRefinement r, const SliderProps& slider,
                                                          const SliderAppearance& look, const theme::Theme& theme);
// An 18 px circle at scaling 1, whatever the slider's size.
loom::style::StyleRefinement shadow_ui_slider_thumb_style(loom::style::StyleRefinement r, const SliderProps& slider,
                                                          const theme::Theme& theme);
void shadow_ui_slider_styles(SliderProps& slider, const SliderAppearance& look, const theme::Theme& theme);

}  // namespace shadow_ui::components::slider
