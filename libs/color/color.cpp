/*
 * Converts between HSL and RGB, mixes colours and writes them as text. Blending and interpolation
 * take Hsla values, go through Rgba for the arithmetic and convert back, so they inherit the
 * clamping of to_rgba. The small helpers at the top fix what happens with NaN and out-of-range
 * floats before a value is cast to an integer.
 */
#include "color/color.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "xjson/number_text.h"

namespace color {

namespace {

// IEEE max and min skip a NaN operand, as the conversion wants.
float max3(float x, float y, float z) { return std::fmax(std::fmax(x, y), z); }
float min3(float x, float y, float z) { return std::fmin(std::fmin(x, y), z); }

// NOTE: written as comparisons so that a NaN stays NaN, as clamping should.
float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Moves v by a fraction of the distance left to 1, or scales it towards 0. From 0.2, an amount of
// 0.5 gives 0.2 + 0.5 * 0.8 = 0.6, and -0.5 gives 0.5 * 0.2 = 0.1.
float shift(float v, float x) {
  if (x > 0.0f) return v + std::min(x, 1.0f) * (1.0f - v);
  // std::max keeps its first argument when the comparison fails, so a NaN
  // amount gives NaN.
  return (std::max(x, -1.0f) + 1.0f) * v;
}

// A float to an unsigned 32-bit value: truncated, negative and NaN to 0,
// too large to the maximum.
std::uint32_t saturate_u32(float v) {
  // Written as a negation so that NaN, which fails every ordering test, returns 0 here too.
  if (!(v > 0.0f)) return 0;
  // Casting a float outside the target's range is undefined, so the limit (2 to the 32nd) is
  // handled before the cast.
  if (v >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

// floor(v) as a signed 32-bit value with saturation; NaN gives 0.
std::int32_t saturate_i32(float v) {
  // NaN would pass both range checks below and reach the cast.
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

}  // namespace

// Spreads the chroma c over two channels chosen by the sixth of the hue circle, then lifts all
// three by m to reach the lightness. Hue 1/12 with s = 1 and l = 0.5 gives c = 1, h6 = 0.5, x =
// 0.5 and m = 0: the orange (1, 0.5, 0).
Rgba Hsla::to_rgba() const {
  float c = (1.0f - std::fabs(2.0f * l - 1.0f)) * s;
  float h6 = h * 6.0f;
  float x = c * (1.0f - std::fabs(std::fmod(h6, 2.0f) - 1.0f));
  float m = l - c / 2.0f;
  float r = 0, g = 0, b = 0;
  switch (saturate_i32(std::floor(h6))) {
    case 0:
    // A hue of exactly 1 gives sector 6, which is red again like sector 0.
    case 6: r = c, g = x, b = 0; break;
    case 1: r = x, g = c, b = 0; break;
    case 2: r = 0, g = c, b = x; break;
    case 3: r = 0, g = x, b = c; break;
    case 4: r = x, g = 0, b = c; break;
    default: r = c, g = 0, b = x; break;
  }
  return Rgba { clamp01(r + m), clamp01(g + m), clamp01(b + m), a };
}

// Lightness is the middle of the greatest and least channel, and the hue is measured from the
// channel that is greatest. Pure blue has d = 1 and l = 0.5, so s = 1 and h = (0 + 4) / 6 = 2/3.
Hsla Rgba::to_hsla() const {
  float max = max3(r, g, b);
  float min = min3(r, g, b);
  float d = max - min;
  float l = (max + min) * 0.5f;
  float s = 0.0f;
  // At l = 0 or l = 1 one of the divisors would be zero, so saturation stays 0.
  if (l != 0.0f && l != 1.0f) s = clamp01(l < 0.5f ? d / (2.0f * l) : d / (2.0f - 2.0f * l));
  float h = 0.0f;
  // A grey has no spread between channels; its hue stays 0 and the divisions by d are skipped.
  if (d != 0.0f) {
    if (max == r) {
      float sector = std::fmod((g - b) / d, 6.0f);
      // fmod keeps the sign of its dividend. For (1, 0, 0.5) the sector is -0.5, which wraps to
      // 5.5 and keeps the hue positive.
      if (sector < 0.0f) sector += 6.0f;
      h = sector / 6.0f;
    } else if (max == g) {
      h = ((b - r) / d + 2.0f) / 6.0f;
    } else {
      h = ((r - g) / d + 4.0f) / 6.0f;
    }
  }
  return Hsla { h, s, l, a };
}

Rgba Rgba::from_u32(std::uint32_t value) {
  return Rgba { static_cast<float>((value >> 24) & 0xff) / 255.0f, static_cast<float>((value >> 16) & 0xff) / 255.0f,
                static_cast<float>((value >> 8) & 0xff) / 255.0f, static_cast<float>(value & 0xff) / 255.0f };
}

std::uint32_t Rgba::to_u32() const {
  // Truncation means 0.5 becomes 127 (0x7f), not 128.
  return saturate_u32(r * 255.0f) << 24 | saturate_u32(g * 255.0f) << 16 | saturate_u32(b * 255.0f) << 8 |
         saturate_u32(a * 255.0f);
}

Hsla Hsla::shift_alpha(float x) const { return Hsla { h, s, l, shift(a, x) }; }
Hsla Hsla::shift_lightness(float x) const { return Hsla { h, s, shift(l, x), a }; }

Hsla Hsla::blend(Hsla base, Hsla top) {
  if (top.a >= 1.0f) return top;
  // A fully transparent top returns the base untouched, without the rounding of a trip through
  // RGB.
  if (top.a <= 0.0f) return base;
  Rgba b = base.to_rgba();
  Rgba t = top.to_rgba();
  float alpha = top.a;
  Rgba mix { b.r * (1.0f - alpha) + t.r * alpha, b.g * (1.0f - alpha) + t.g * alpha, b.b * (1.0f - alpha) + t.b * alpha,
             b.a };
  return mix.to_hsla();
}

// Mixes channels rather than hues: halfway from red to blue is (0.5, 0, 0.5), with no green in
// between.
Hsla Hsla::lerp_rgb(Hsla from, Hsla to, float t) {
  Rgba x = from.to_rgba();
  Rgba y = to.to_rgba();
  Rgba mix { x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t };
  return mix.to_hsla();
}

bool Hsla::eq(Hsla x, Hsla y) {
  // Comparing bits makes a NaN component equal to itself, which float comparison would not.
  return std::bit_cast<std::uint32_t>(x.h) == std::bit_cast<std::uint32_t>(y.h) &&
         std::bit_cast<std::uint32_t>(x.s) == std::bit_cast<std::uint32_t>(y.s) &&
         std::bit_cast<std::uint32_t>(x.l) == std::bit_cast<std::uint32_t>(y.l) &&
         std::bit_cast<std::uint32_t>(x.a) == std::bit_cast<std::uint32_t>(y.a);
}

bool Hsla::eq(const std::optional<Hsla>& x, const std::optional<Hsla>& y) {
  // Two empty values are equal; an empty and a set one are not. Past this line both can be
  // dereferenced.
  if (!x || !y) return !x && !y;
  return eq(*x, *y);
}

// The width of 10 counts the 0x prefix, so eight digits are printed with leading zeros, as in
// 0x000000ff.
std::string rgba_text(const Rgba& c) { return fmt::format("rgba({:#010x})", c.to_u32()); }

std::string hsla_text(const Hsla& c) {
  return fmt::format("hsla({:.2f}, {:.2f}%, {:.2f}%, {:.2f})", c.h * 360.0f, c.s * 100.0f, c.l * 100.0f, c.a);
}

std::string hsla_debug(const Hsla& c) {
  using xjson::debug_number_text;
  // Doubled braces print as single ones in a format string.
  return fmt::format("Hsla {{ h: {}, s: {}, l: {}, a: {} }}", debug_number_text(c.h), debug_number_text(c.s),
                     debug_number_text(c.l), debug_number_text(c.a));
}

std::string rgba_debug(const Rgba& c) {
  using xjson::debug_number_text;
  return fmt::format("Rgba {{ r: {}, g: {}, b: {}, a: {} }}", debug_number_text(c.r), debug_number_text(c.g),
                     debug_number_text(c.b), debug_number_text(c.a));
}

}  // namespace color
