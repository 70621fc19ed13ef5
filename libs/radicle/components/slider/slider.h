#pragma once
// The "Radicle" look of the headless slider: one refinement each for the
// root box, the track, the filled range and the thumb, from the Theme's
// scales by variant, colour, role and high contrast, and the slider's own
// disabled flag and orientation.
//
//   radicle_slider_styles(slider.props, SliderAppearance { .variant = 0 }, theme);

#include <cstdint>

#include "headless/components/slider/slider.h"
#include "loom/style/style.h"
#include "theme/theme.h"

namespace radicle::components::slider {

using headless::components::slider::SliderProps;

struct SliderAppearance {
  // Classic 0, Surface 1, Soft 2; larger values read as Soft.
  std::uint8_t variant { 1 };
  theme::ScaleColor color { theme::ScaleColor::ByRole };
  theme::ColorRole role { theme::ColorRole::Primary };
  bool high_contrast { false };
};

loom::style::StyleRefinement radicle_slider_root_style(loom::style::StyleRefinement r, const SliderProps& slider,
                                                       const theme::Theme& theme);
loom::style::StyleRefinement radicle_slider_track_style(loom::style::StyleRefinement r, const SliderProps& slider,
                                                        const SliderAppearance& look, const theme::Theme& theme);
loom::style::StyleRefinement radicle_slider_range_style(loom::style::StyleRefinement r, const SliderProps& slider,
                                                        const SliderAppearance& look, const theme::Theme& theme);
loom::style::StyleRefinement radicle_slider_thumb_style(loom::style::StyleRefinement r, const SliderProps& slider,
                                                        const SliderAppearance& look, const theme::Theme& theme);
// Pushes the four refinements onto the slider's four lists.
void radicle_slider_styles(SliderProps& slider, const SliderAppearance& look, const theme::Theme& theme);

}  // namespace radicle::components::slider
