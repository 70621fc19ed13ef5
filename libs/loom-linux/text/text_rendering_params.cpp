#include "loom-linux/text/text_rendering_params.h"

#include <algorithm>
#include <cmath>

namespace loom_linux::text {

namespace {
// Gamma 1.0 to 2.2 in steps of 0.1.
constexpr float kGammaTable[13][4] = {
    {0, 0, 0, 0},
    {0.00415f, -0.020175f, 0.055675f, -0.018775f},
    {0.00875f, -0.044f, 0.108125f, -0.03425f},
    {0.013575f, -0.070525f, 0.15755f, -0.0469f},
    {0.018475f, -0.099075f, 0.204175f, -0.057175f},
    {0.023325f, -0.129025f, 0.24815f, -0.0654f},
    {0.028025f, -0.159875f, 0.2897f, -0.071925f},
    {0.0325f, -0.191225f, 0.328975f, -0.077f},
    {0.036725f, -0.222775f, 0.3661f, -0.08085f},
    {0.040675f, -0.25425f, 0.401275f, -0.083675f},
    {0.044325f, -0.2855f, 0.434625f, -0.08565f},
    {0.0477f, -0.3163f, 0.46625f, -0.0869f},
    {0.050775f, -0.3466f, 0.496275f, -0.087525f},
};
}  // namespace

int gamma_row(float gamma) {
  double tenths = std::round(static_cast<double>(gamma) * 10.0);
  if (std::isnan(tenths) || tenths < 0) tenths = 0;
  tenths = std::min(tenths, 1e9);
  return static_cast<int>(std::clamp(tenths, 10.0, 22.0)) - 10;
}

std::array<float, 4> gamma_ratios(float gamma) {
  const float* row = kGammaTable[gamma_row(gamma)];
  return {row[0] * 4.031434f, row[1] * 4.0156865f, row[2] * 4.031434f, row[3] * 4.0156865f};
}

TextRenderingParams make_text_rendering_params(float gamma, float grayscale_contrast, float subpixel_contrast) {
  return {gamma_ratios(gamma), grayscale_contrast, subpixel_contrast};
}

const TextRenderingParams& text_rendering_params() {
  static const TextRenderingParams params =
      make_text_rendering_params(kTextGamma, kGrayscaleEnhancedContrast, kSubpixelEnhancedContrast);
  return params;
}

}  // namespace loom_linux::text
