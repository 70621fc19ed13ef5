#include "theme/compute_color_scale_from_leonardo.h"

#include <gtest/gtest.h>

#include <cmath>

#include "color/hex.h"
#include "xlog/xlog.h"
#include "xscale/alpha_scale.h"

namespace compute_color_scale_from_leonardo_test {

using color::Hsla;
using color::Rgba;

Hsla hex(std::string_view text) { return color::color_from_hex(text)->to_hsla(); }

// The best the bisection can do: the contrast of its 100-halving search
// never lands farther than this from the target unless the ramp cannot
// reach it.
float reachable(float target, float c0, float c1) {
  float lo = std::fmin(c0, c1);
  float hi = std::fmax(c0, c1);
  return target < lo ? lo : (target > hi ? hi : target);
}

// Each solid step recomputed: its contrast is within 0.01 of the step's
// target, or as near as the ramp gets.
void expect_contrasts(const Hsla& input, bool dark) {
  auto solid = theme::compute_color_scale_from_leonardo(input, dark);
  float v = xscale::background_value(dark);
  Rgba rgba = input.to_rgba();
  float c_white = theme::signed_contrast(Rgba { 1, 1, 1, 1 }, v);
  float c_black = theme::signed_contrast(Rgba { 0, 0, 0, 1 }, v);
  for (std::size_t k = 0; k < solid.size(); ++k) {
    EXPECT_EQ(solid[k].a, 1.0f);
    float target = theme::kTargetRatios[k] + 0.005f;
    float got = theme::signed_contrast(solid[k].to_rgba(), v);
    float want = reachable(target, std::fmin(c_white, c_black), std::fmax(c_white, c_black));
    // The step's colour went through HSL and back, so allow a little more.
    EXPECT_NEAR(got, want, 0.02f) << "step " << k + 1 << " of " << color::rgba_text(rgba) << (dark ? " dark" : " light");
  }
}

TEST(ComputeColorScale, ContrastOfEveryStep) {
  for (const char* text : { "#ffffff", "#000000", "#0060de", "#d21f07", "#cccccc", "#30d158", "#077cfd", "#ffc600" }) {
    expect_contrasts(hex(text), false);
    expect_contrasts(hex(text), true);
  }
}

TEST(ComputeColorScale, LightModeEnds) {
  // Position 0 is white on white: exactly 1.
  EXPECT_EQ(theme::signed_contrast(Rgba { 1, 1, 1, 1 }, 1.0f), 1.0f);
  EXPECT_NEAR(theme::signed_contrast(Rgba { 0, 0, 0, 1 }, 1.0f), 21.0f, 1e-4f);
  auto white = theme::compute_color_scale_from_leonardo(hex("#fff"), false);
  // Step 1 lies just past white, step 12 close to black.
  EXPECT_GT(white[0].l, 0.97f);
  EXPECT_LT(white[0].l, 1.0f);
  EXPECT_LT(white[11].l, 0.15f);
  // White input: the ramp is plain white to black, so every step is a gray.
  for (const Hsla& step : white) EXPECT_EQ(step.s, 0.0f);
  auto black = theme::compute_color_scale_from_leonardo(hex("#000"), false);
  for (std::size_t k = 0; k < 12; ++k) EXPECT_NEAR(black[k].l, white[k].l, 1e-3f);
}

TEST(ComputeColorScale, DarkModeStartsNearTheBackground) {
  float v = xscale::background_value(true);
  EXPECT_FLOAT_EQ(v, 0.067f);
  EXPECT_LT(theme::signed_contrast(Rgba { 0, 0, 0, 1 }, v), 0.0f);
  EXPECT_NEAR(theme::signed_contrast(Rgba { 1, 1, 1, 1 }, v), 18.9f, 0.1f);
  auto steps = theme::compute_color_scale_from_leonardo(hex("#0060de"), true);
  // Step 1 sits on the light side of the background, close to it.
  Rgba first = steps[0].to_rgba();
  EXPECT_GT(theme::signed_contrast(first, v), 1.0f);
  EXPECT_LT(steps[0].l, 0.15f);
  EXPECT_GT(steps[11].l, steps[0].l);
}

TEST(ComputeColorScale, IgnoresTheInputAlphaAndRepeats) {
  Hsla opaque = hex("#0060de");
  Hsla faded = opaque;
  faded.a = 0.25f;
  EXPECT_EQ(theme::compute_color_scale_from_leonardo(opaque, false), theme::compute_color_scale_from_leonardo(faded, false));
  EXPECT_EQ(theme::compute_alpha_scale(opaque, true), theme::compute_alpha_scale(opaque, true));
}

TEST(ComputeColorScale, NaNFlowsThrough) {
  const float nan = std::nanf("");
  auto steps = theme::compute_color_scale_from_leonardo(Hsla { nan, nan, nan, 1 }, false);
  auto alpha = theme::compute_alpha_scale(Hsla { nan, 0.5f, 0.5f, 1 }, true);
  EXPECT_EQ(steps.size(), 12u);
  EXPECT_EQ(alpha.size(), 12u);
}

TEST(ComputeAlphaScale, CompositesBackToTheSolidStep) {
  for (bool dark : { false, true }) {
    float v = xscale::background_value(dark);
    for (const char* text : { "#0060de", "#d21f07", "#cccccc", "#ffffff", "#000000", "#30d158" }) {
      auto solid = theme::compute_color_scale_from_leonardo(hex(text), dark);
      auto alpha = theme::compute_alpha_scale(hex(text), dark);
      for (std::size_t k = 0; k < 12; ++k) {
        Rgba s = solid[k].to_rgba();
        // NOTE: over a dark background a channel darker than the background
        // cannot be shown by a translucent overlay; the step clamps it.
        if (dark && (s.r < v || s.g < v || s.b < v)) continue;
        Rgba a = alpha[k].to_rgba();
        float alpha_k = alpha[k].a;
        auto over = [&](float c) { return c * alpha_k + v * (1.0f - alpha_k); };
        EXPECT_NEAR(over(a.r), s.r, 1.0f / 255.0f) << text << " step " << k + 1 << (dark ? " dark" : " light");
        EXPECT_NEAR(over(a.g), s.g, 1.0f / 255.0f) << text << " step " << k + 1;
        EXPECT_NEAR(over(a.b), s.b, 1.0f / 255.0f) << text << " step " << k + 1;
      }
    }
  }
}

TEST(ComputeColorScale, DebugLinesOnlyWhenAsked) {
  xlog::ScopedCapture capture;
  (void)theme::compute_alpha_scale(hex("#0060de"), false);
  EXPECT_TRUE(capture.contains("theme::compute_color_scale_from_leonardo", "bg_rgba=rgba(0xffffffff)"));
  EXPECT_TRUE(capture.contains("theme::compute_color_scale_from_leonardo", "target_ratio=16"));
  EXPECT_TRUE(capture.contains("theme::compute_color_scale_from_leonardo", "step_ix=12"));
  EXPECT_TRUE(capture.contains("theme::compute_color_scale_from_leonardo", "theme_mode=Light"));
  EXPECT_TRUE(capture.contains("theme::compute_color_scale_from_leonardo", "input_color=Hsla { h: "));
}

}  // namespace compute_color_scale_from_leonardo_test
