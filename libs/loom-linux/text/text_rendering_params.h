#pragma once
// The text rendering parameters the glyph shaders read: gamma ratios and
// enhanced contrasts, one value for the whole process.

#include <array>

namespace loom_linux::text {

struct TextRenderingParams {
  std::array<float, 4> gamma_ratios {};
  float grayscale_enhanced_contrast { 0 };
  float subpixel_enhanced_contrast { 0 };
};

// The fixed gamma and contrasts this platform renders with: no system
// setting to read, so the common Windows defaults.
inline constexpr float kTextGamma = 1.8f;
inline constexpr float kGrayscaleEnhancedContrast = 1.0f;
inline constexpr float kSubpixelEnhancedContrast = 0.5f;

// The row of the gamma-ratio table for a gamma: round(gamma × 10) clamped to
// 10..22, less 10; NaN and negative values give row 0.
int gamma_row(float gamma);
// The four ratios of a gamma, already weighted for the shaders.
std::array<float, 4> gamma_ratios(float gamma);
TextRenderingParams make_text_rendering_params(float gamma, float grayscale_contrast, float subpixel_contrast);

// Computed on first use; never changes afterwards.
const TextRenderingParams& text_rendering_params();

}  // namespace loom_linux::text
