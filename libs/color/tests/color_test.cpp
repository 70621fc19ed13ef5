/*
 * Tests the conversions between RGB and HSL and what goes with them: shifting, blending,
 * interpolation, bitwise equality and text output. Tables and fixed numbers pin single cases, and
 * a seeded random run checks that the two conversions undo each other. NaN and out-of-range inputs
 * are covered as well as ordinary ones.
 */
#include "color/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using color::Hsla;
using color::Rgba;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(RgbaToHsla, GraysAndPrimaries) {
  struct Case {
    Rgba in;
    Hsla want;
  };
  const Case cases[] = {
    { { 0, 0, 0, 1 }, { 0, 0, 0, 1 } },
    { { 1, 1, 1, 1 }, { 0, 0, 1, 1 } },
    { { 0.5f, 0.5f, 0.5f, 0.3f }, { 0, 0, 0.5f, 0.3f } },
    { { 1, 0, 0, 1 }, { 0, 1, 0.5f, 1 } },
    { { 0, 1, 0, 1 }, { 1.0f / 3.0f, 1, 0.5f, 1 } },
    { { 0, 0, 1, 1 }, { 2.0f / 3.0f, 1, 0.5f, 1 } },
    { { 1, 1, 0, 1 }, { 0, 1, 0.5f, 1 } },  // red wins over an equal green: (1 - 0) / 1 mod 6 / 6
    { { 1, 0, 1, 1 }, { 5.0f / 6.0f, 1, 0.5f, 1 } },  // negative sector wraps by 6
  };
  for (const Case& c : cases) {
    Hsla got = c.in.to_hsla();
    // The yellow row holds 0 as its wanted hue, so the expression puts 1/6 in its place; the other
    // rows are compared as they stand.
    EXPECT_FLOAT_EQ(got.h, c.want.h == 0 && c.in.r == 1 && c.in.g == 1 && c.in.b == 0 ? 1.0f / 6.0f : c.want.h);
    EXPECT_FLOAT_EQ(got.s, c.want.s);
    EXPECT_FLOAT_EQ(got.l, c.want.l);
    EXPECT_FLOAT_EQ(got.a, c.want.a);
  }
}

TEST(HslaToRgba, HueOneIsHueZeroAndChannelsClamp) {
  Rgba zero = Hsla { 0, 1, 0.5f, 1 }.to_rgba();
  Rgba one = Hsla { 1, 1, 0.5f, 1 }.to_rgba();
  EXPECT_EQ(zero, (Rgba { 1, 0, 0, 1 }));
  EXPECT_EQ(one, zero);
  // Lightness above 1 clamps the channels, alpha is copied unclamped.
  Rgba bright = Hsla { 0.2f, 0.5f, 1.5f, 2.0f }.to_rgba();
  EXPECT_EQ(bright.r, 1.0f);
  EXPECT_EQ(bright.g, 1.0f);
  EXPECT_EQ(bright.b, 1.0f);
  EXPECT_EQ(bright.a, 2.0f);
  // Sectors outside 0..6 take the last branch: (C, 0, X).
  Rgba negative = Hsla { -0.1f, 1, 0.5f, 1 }.to_rgba();
  // Full saturation at lightness 0.5 gives chroma 1 and no offset, so red is 1 and green 0.
  EXPECT_FLOAT_EQ(negative.r, 1.0f);
  EXPECT_FLOAT_EQ(negative.g, 0.0f);
  // NaN hue: sector 0, and the NaN reaches the channels without a crash.
  Rgba nan = Hsla { kNaN, 1, 0.5f, 1 }.to_rgba();
  EXPECT_TRUE(std::isnan(nan.g));
}

TEST(HslaRgba, RoundTripKeepsEveryChannel) {
  // The fixed seed repeats the same colours on every run, so a failure can be reproduced.
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < 2000; ++i) {
    Rgba in { unit(gen), unit(gen), unit(gen), unit(gen) };
    Rgba back = in.to_hsla().to_rgba();
    EXPECT_NEAR(back.r, in.r, 1e-5f);
    EXPECT_NEAR(back.g, in.g, 1e-5f);
    EXPECT_NEAR(back.b, in.b, 1e-5f);
    EXPECT_EQ(back.a, in.a);
  }
}

TEST(HslaShift, MovesTowardsTheEnds) {
  Hsla c { 0.5f, 0.5f, 0.5f, 1.0f };
  EXPECT_EQ(c.shift_alpha(0), c);
  // Factors outside -1 to 1 stop at the ends: 2 gives 1 here and -5 gives 0 below.
  EXPECT_EQ(c.shift_alpha(2).a, 1.0f);
  // A negative factor takes away that share of the value: 1 - 0.4 * 1 = 0.6.
  EXPECT_FLOAT_EQ(c.shift_alpha(-0.4f).a, 0.6f);
  EXPECT_FLOAT_EQ(c.shift_alpha(-0.9f).a, 0.1f);
  EXPECT_EQ(c.shift_alpha(-5).a, 0.0f);
  // A positive factor covers that share of the way to 1: 0.5 + 0.1 * 0.5 = 0.55.
  EXPECT_FLOAT_EQ(c.shift_lightness(0.1f).l, 0.55f);
  EXPECT_FLOAT_EQ(c.shift_lightness(-0.1f).l, 0.45f);
  EXPECT_EQ(c.shift_lightness(1).l, 1.0f);
  EXPECT_EQ(c.shift_lightness(-0.1f).h, c.h);
  EXPECT_TRUE(std::isnan(c.shift_alpha(kNaN).a));
}

TEST(HslaBlend, ComposesTopOverBase) {
  Hsla white { 0, 0, 1, 1 };
  Hsla red_half { 0, 1, 0.5f, 0.5f };
  Rgba mixed = Hsla::blend(white, red_half).to_rgba();
  // Half of red over white: red is 0.5 * 1 + 0.5 * 1 = 1, green and blue are 0.5 * 0 + 0.5 * 1 =
  // 0.5.
  EXPECT_FLOAT_EQ(mixed.r, 1.0f);
  EXPECT_FLOAT_EQ(mixed.g, 0.5f);
  EXPECT_FLOAT_EQ(mixed.b, 0.5f);
  EXPECT_EQ(mixed.a, 1.0f);
  Hsla opaque { 0.3f, 0.2f, 0.1f, 1 };
  // A fully opaque top and, below, a fully transparent one hand back one input exactly, with no
  // rounding from a trip through RGB.
  EXPECT_EQ(Hsla::blend(white, opaque), opaque);
  EXPECT_EQ(Hsla::blend(white, Hsla { 0.3f, 1, 0.5f, 0 }), white);
}

TEST(HslaLerp, InterpolatesInRgb) {
  Hsla black { 0, 0, 0, 1 };
  Hsla white { 0, 0, 1, 0 };
  Hsla mid = Hsla::lerp_rgb(black, white, 0.5f);
  EXPECT_FLOAT_EQ(mid.l, 0.5f);
  EXPECT_FLOAT_EQ(mid.a, 0.5f);
  EXPECT_EQ(Hsla::lerp_rgb(black, white, 0), black);
}

TEST(HslaEq, IsBitForBit) {
  Hsla zero { 0, 0, 0, 1 };
  Hsla negative_zero { -0.0f, 0, 0, 1 };
  Hsla nan { kNaN, 0, 0, 1 };
  EXPECT_TRUE(Hsla::eq(zero, zero));
  // Ordinary float comparison would say the opposite here and for the NaN pair below.
  EXPECT_FALSE(Hsla::eq(zero, negative_zero));
  EXPECT_TRUE(Hsla::eq(nan, nan));
  EXPECT_FALSE(Hsla::eq(nan, zero));
  EXPECT_TRUE(Hsla::eq(std::optional<Hsla>(), std::optional<Hsla>()));
  EXPECT_FALSE(Hsla::eq(std::optional<Hsla>(zero), std::optional<Hsla>()));
  EXPECT_TRUE(Hsla::eq(std::optional<Hsla>(nan), std::optional<Hsla>(nan)));
}

TEST(ColorText, TruncatesAndFormats) {
  // 0.5 * 255 = 127.5 is cut to 127 = 7f, not rounded up to 80.
  EXPECT_EQ(color::rgba_text(Rgba { 1, 0.5f, 0, 1 }), "rgba(0xff7f00ff)");
  EXPECT_EQ(color::rgba_text(Rgba { 0, 0, 0, 0 }), "rgba(0x00000000)");
  // Negative and NaN channels both print as 00.
  EXPECT_EQ(color::rgba_text(Rgba { -1, kNaN, 0, 1 }), "rgba(0x000000ff)");
  EXPECT_EQ(color::hsla_text(Hsla { 2.0f / 3.0f, 1, 0.5f, 1 }), "hsla(240.00, 100.00%, 50.00%, 1.00)");
  EXPECT_EQ(fmt::format("{}", Rgba::from_u32(0x12345678)), "rgba(0x12345678)");
  EXPECT_EQ(color::hsla_debug(Hsla { 0, 0, 1, 0.5f }), "Hsla { h: 0.0, s: 0.0, l: 1.0, a: 0.5 }");
}

TEST(RgbaFromU32, TakesRedFromTheTopByte) {
  Rgba c = Rgba::from_u32(0xff800040);
  EXPECT_EQ(c.r, 1.0f);
  EXPECT_EQ(c.g, 128 / 255.0f);
  EXPECT_EQ(c.b, 0.0f);
  EXPECT_EQ(c.a, 64 / 255.0f);
}

}  // namespace
