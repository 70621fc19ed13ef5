/*
 * Derives translucent colours from solid ones by solving the compositing equation c = a * alpha +
 * v * (1 - alpha) for each channel. alpha_scale picks the gray v for the mode and takes each step
 * through RGB and alpha_step back to HSLA. alpha_step settles one alpha for the whole colour
 * first, then the channels that go with it.
 */
#include "xscale/alpha_scale.h"

#include <cmath>

#include "xlog/xlog.h"

namespace xscale {

namespace {

constexpr const char* kTarget = "theme::compute_color_scale_from_leonardo";
constexpr float kEpsilon = 1.1920929e-7f;  // 2^-23

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

float background_value(bool dark) { return dark ? 0.067f : 1.0f; }

color::Rgba alpha_step(const color::Rgba& solid, float v) {
  float alpha = 0.0f;
  if (v < 0.5f) {
    auto channel = [v](float c) { return std::fabs(1.0f - v) < kEpsilon ? 0.0f : clamp01((c - v) / (1.0f - v)); };
    // The channel furthest above v sets alpha, since a smaller one would need a channel value
    // above 1. With v = 0.067, a channel of 0.5335 needs 0.4665 / 0.933 = 0.5.
    alpha = std::fmax(std::fmax(channel(solid.r), channel(solid.g)), channel(solid.b));
  } else {
    // Here the darkest channel decides: (1, 0.5, 0.75) gives alpha 0.5.
    alpha = std::fmax(std::fmax(1.0f - solid.r, 1.0f - solid.g), 1.0f - solid.b);
  }
  alpha = clamp01(alpha);
  // Keeps the division below away from zero.
  if (alpha < kEpsilon) return color::Rgba { 0, 0, 0, 0 };
  // With v = 1 and alpha 0.5, (1, 0.5, 0.75) becomes (1, 0, 0.5).
  auto channel = [v, alpha](float c) { return clamp01((c - v * (1.0f - alpha)) / alpha); };
  return color::Rgba { channel(solid.r), channel(solid.g), channel(solid.b), alpha };
}

std::array<color::Hsla, 12> alpha_scale(const std::array<color::Hsla, 12>& solid, const color::Hsla& input, bool dark) {
  float v = background_value(dark);
  color::Rgba background { v, v, v, 1.0f };
  bool debug = xlog::enabled(xlog::Level::Debug);
  if (debug) {
    XLOG_DEBUG(kTarget, "input_color={}", color::hsla_debug(input));
    XLOG_DEBUG(kTarget, "theme_mode={}", dark ? "Dark" : "Light");
    XLOG_DEBUG(kTarget, "background={}", color::rgba_text(background));
  }
  std::array<color::Hsla, 12> out;
  for (std::size_t k = 0; k < out.size(); ++k) {
    color::Rgba rgba = solid[k].to_rgba();
    color::Rgba step = alpha_step(rgba, background.r);
    out[k] = step.to_hsla();
    if (debug) {
      XLOG_DEBUG(kTarget, "alpha={}", step.a);
      XLOG_DEBUG(kTarget, "step_ix={}", k + 1);
      XLOG_DEBUG(kTarget, "rgba={}", color::rgba_text(rgba));
      XLOG_DEBUG(kTarget, "rgba_alpha={}", color::rgba_text(step));
      XLOG_DEBUG(kTarget, "hsla={}", color::hsla_debug(out[k]));
    }
  }
  return out;
}

}  // namespace xscale
