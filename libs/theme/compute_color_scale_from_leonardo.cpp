/*
 * Derives twelve colours from one input by their contrast with a gray background. The input
 * becomes the middle stop of a ramp from white to black, placed by its OKLab lightness. For each
 * target ratio a halving search then moves along the ramp until the signed contrast is close
 * enough. The alpha scale is computed from the finished solid scale.
 */
#include "theme/compute_color_scale_from_leonardo.h"

#include <cmath>

#include "xlog/xlog.h"
#include "xscale/alpha_scale.h"

namespace theme {

namespace {

constexpr const char* kTarget = "theme::compute_color_scale_from_leonardo";
constexpr float kEpsilon = 1.1920929e-7f;  // 2^-23
constexpr float kDomain = 3000.0f;

float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The two conversions differ only in where the linear part ends, so they disagree just for
// channels between 0.03928 and 0.04045. Lightness uses this one and contrast the other.
float linear_oklab(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float linear_wcag(float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float luminance(const color::Rgba& c) {
  return 0.2126f * linear_wcag(c.r) + 0.7152f * linear_wcag(c.g) + 0.0722f * linear_wcag(c.b);
}

// White -> the colour -> black over positions 0 to 3000.
struct Ramp {
  std::array<float, 3> positions;
  std::array<color::Rgba, 3> colors;

  color::Rgba at(float p) const {
    p = clamp(p, 0.0f, kDomain);
    std::size_t i = 0;
    for (std::size_t k = 0; k + 1 < positions.size(); ++k) {
      // The last stop not beyond p wins, so where two stops coincide at 0 the search enters the
      // later segment.
      if (p >= positions[k]) i = k;
    }
    if (i > colors.size() - 2) i = colors.size() - 2;
    float span = positions[i + 1] - positions[i];
    // An input that is black puts its stop at the far end and leaves a segment without width; t is
    // then 0, which avoids a division by zero.
    float t = std::fabs(span) < kEpsilon ? 0.0f : clamp((p - positions[i]) / span, 0.0f, 1.0f);
    const color::Rgba& x = colors[i];
    const color::Rgba& y = colors[i + 1];
    return color::Rgba { x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, 1.0f };
  }
};

}  // namespace

float oklab_lightness(const color::Rgba& c) {
  float r = linear_oklab(c.r);
  float g = linear_oklab(c.g);
  float b = linear_oklab(c.b);
  float l = 0.41222146f * r + 0.53633255f * g + 0.051445995f * b;
  float m = 0.2119035f * r + 0.6806995f * g + 0.10739696f * b;
  float s = 0.08830246f * r + 0.28171885f * g + 0.6299787f * b;
  // Cube roots of the three cone responses make the weighted sum perceptual: white comes out at
  // about 1 and black at 0.
  l = std::pow(l, 0.33333334f);
  m = std::pow(m, 0.33333334f);
  s = std::pow(s, 0.33333334f);
  return 0.21045426f * l + 0.7936178f * m - 0.004072047f * s;
}

// The size is the WCAG ratio, at least 1 up to rounding. The sign is positive for colours lighter
// than a dark background or darker than a light one, and negative on the other side. Black on
// white gives 1.05 / 0.05, so 21.
float signed_contrast(const color::Rgba& c, float v) {
  float a = luminance(c) + 0.05f;
  float b = luminance(color::Rgba { v, v, v, 1.0f }) + 0.05f;
  float r1 = a / b;
  float r2 = b / a;
  if (v < 0.5f) return r1 >= 1.0f ? r1 : -r2;
  if (r1 < 1.0f) return r2;
  if (std::fabs(r1 - 1.0f) < kEpsilon) return r1;
  return -r1;
}

std::array<color::Hsla, 12> compute_color_scale_from_leonardo(const color::Hsla& input, bool dark) {
  float v = xscale::background_value(dark);
  color::Rgba background { v, v, v, 1.0f };
  color::Rgba rgba = input.to_rgba();
  float lightness = oklab_lightness(rgba);
  // A lightness of 0.6 puts the colour at 3000 - 1800 = 1200. The input's alpha is dropped, as the
  // stops are opaque.
  Ramp ramp { { 0.0f, kDomain - kDomain * lightness, kDomain },
              { color::Rgba { 1, 1, 1, 1 }, color::Rgba { rgba.r, rgba.g, rgba.b, 1 }, color::Rgba { 0, 0, 0, 1 } } };
  bool debug = xlog::enabled(xlog::Level::Debug);
  if (debug) {
    XLOG_DEBUG(kTarget, "input_color={}", color::hsla_debug(input));
    XLOG_DEBUG(kTarget, "theme_mode={}", dark ? "Dark" : "Light");
    XLOG_DEBUG(kTarget, "bg_rgba={}", color::rgba_text(background));
    XLOG_DEBUG(kTarget, "base_v={}", v);
  }
  auto contrast_at = [&](float p) { return signed_contrast(ramp.at(p), v); };
  std::array<color::Hsla, 12> out;
  for (std::size_t k = 0; k < kTargetRatios.size(); ++k) {
    float ratio = kTargetRatios[k];
    // With the tolerance of 0.01 below, the accepted contrast runs from 0.005 under the listed
    // ratio to 0.015 over it.
    float target = ratio + 0.005f;
    // Contrast grows toward black on a light background and toward white on a dark one, so
    // comparing the ramp's ends tells the search which way to move.
    bool rising = contrast_at(0.0f) < contrast_at(kDomain);
    float p = 1500.0f;
    float d = 1500.0f;
    float c = contrast_at(p);
    for (int i = 0; i < 100; ++i) {
      // NOTE: written so that a NaN difference stops the search too.
      if (!(std::fabs(c - target) > 0.01f)) break;
      // The step is halved before each move, so from 1500 the search goes to 750 or 2250, then by
      // 375. A target out of reach drives p toward one end, and the last position is still used.
      d *= 0.5f;
      bool up = rising ? c < target : c >= target;
      p = clamp(p + (up ? d : -d), 0.0f, kDomain);
      c = contrast_at(p);
    }
    out[k] = ramp.at(p).to_hsla();
    if (debug) {
      XLOG_DEBUG(kTarget, "target_ratio={}", ratio);
      XLOG_DEBUG(kTarget, "achieved_contrast={}", c);
      XLOG_DEBUG(kTarget, "scale_position={}", p);
      XLOG_DEBUG(kTarget, "ratio={}", ratio);
      XLOG_DEBUG(kTarget, "hsla={}", color::hsla_debug(out[k]));
    }
  }
  return out;
}

std::array<color::Hsla, 12> compute_alpha_scale(const color::Hsla& input, bool dark) {
  return xscale::alpha_scale(compute_color_scale_from_leonardo(input, dark), input, dark);
}

}  // namespace theme
