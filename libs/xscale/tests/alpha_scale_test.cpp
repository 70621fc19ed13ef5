/*
 * Checks single alpha steps against known values, then composites a whole light scale back over
 * white and compares it with the solid colours.
 */
#include "xscale/alpha_scale.h"

#include <gtest/gtest.h>

namespace {

using color::Rgba;

TEST(AlphaStep, GrayAndBackgroundCases) {
  // Light: a solid gray of 0.8 is black at alpha 0.2.
  Rgba gray = xscale::alpha_step(Rgba { 0.8f, 0.8f, 0.8f, 1 }, 1.0f);
  EXPECT_NEAR(gray.a, 0.2f, 1e-6f);
  EXPECT_NEAR(gray.r, 0.0f, 1e-5f);
  // Dark: the background itself is fully transparent.
  float v = xscale::background_value(true);
  EXPECT_EQ(xscale::alpha_step(Rgba { v, v, v, 1 }, v), (Rgba { 0, 0, 0, 0 }));
}

TEST(AlphaScale, EveryStepOverWhite) {
  std::array<color::Hsla, 12> solid;
  // Red falls from 1 to 0.12 while blue stays at 0.5, so blue sets alpha up to k = 6 and red from
  // k = 7.
  for (std::size_t k = 0; k < solid.size(); ++k) solid[k] = Rgba { 1.0f - 0.08f * k, 1.0f, 0.5f, 1 }.to_hsla();
  auto alpha = xscale::alpha_scale(solid, solid[0], false);
  for (std::size_t k = 0; k < solid.size(); ++k) {
    Rgba s = solid[k].to_rgba();
    Rgba a = alpha[k].to_rgba();
    // White adds 1 * (1 - alpha) to each channel.
    EXPECT_NEAR(a.r * alpha[k].a + (1 - alpha[k].a), s.r, 1e-5f);
    EXPECT_NEAR(a.b * alpha[k].a + (1 - alpha[k].a), s.b, 1e-5f);
  }
}

}  // namespace
