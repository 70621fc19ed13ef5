#pragma once
// The two colour values of the program. Hsla is what styles, themes and
// scene primitives carry (16 bytes, laid out as the renderer reads it);
// Rgba is the form colours are parsed, mixed and converted in. Both are four 32-bit floats and every operation here works
// on its arguments alone, without allocating (only the text forms do).
//
//   color::Hsla blue = color::Rgba { 0, 0, 1, 1 }.to_hsla();  // h = 2/3
//   color::Hsla faded = blue.shift_alpha(-0.9f);             // a tenth of the alpha
//   fmt::format("{}", blue);  // "hsla(240.00, 100.00%, 50.00%, 1.00)"
//
// Nothing is clamped when a value is built; the conversions clamp where
// they say so. NaN flows through the formulas.

#include <cstdint>
#include <optional>
#include <string>

#include <fmt/format.h>

namespace color {

struct Rgba;

struct Hsla {
  // Hue as a fraction of a full turn: 0 red, 1/3 green, 2/3 blue.
  float h { 0 };
  float s { 0 };
  float l { 0 };
  float a { 0 };

  static constexpr Hsla transparent_black() { return { 0, 0, 0, 0 }; }
  static constexpr Hsla black() { return { 0, 0, 0, 1 }; }
  static constexpr Hsla white() { return { 0, 0, 1, 1 }; }

  Rgba to_rgba() const;

  // The same colour with alpha × opacity.
  Hsla with_opacity(float opacity) const { return { h, s, l, a * opacity }; }
  // Moves alpha (lightness) towards 1 for x > 0 and towards 0 otherwise:
  // +1 makes the colour opaque (white), -1 transparent (black), -0.9 keeps
  // a tenth.
  Hsla shift_alpha(float x) const;
  Hsla shift_lightness(float x) const;

  // `top` composited over `base`; the base's alpha is kept.
  static Hsla blend(Hsla base, Hsla top);
  // Channel-wise interpolation in RGB, alpha included; t is not clamped.
  static Hsla lerp_rgb(Hsla from, Hsla to, float t);

  // Bit-for-bit equality of the four components: +0 and -0 differ, a NaN
  // equals a NaN with the same bits.
  static bool eq(Hsla x, Hsla y);
  static bool eq(const std::optional<Hsla>& x, const std::optional<Hsla>& y);
  friend bool operator==(Hsla x, Hsla y) { return eq(x, y); }
};

struct Rgba {
  // Gamma-encoded sRGB channels, 0 to 1, as written in hex strings.
  float r { 0 };
  float g { 0 };
  float b { 0 };
  float a { 0 };

  // 0xRRGGBBAA, red in the most significant byte.
  static Rgba from_u32(std::uint32_t value);
  Hsla to_hsla() const;
  // Each channel times 255, truncated towards zero and saturated, packed
  // as 0xRRGGBBAA (bits above a byte are shifted out).
  std::uint32_t to_u32() const;

  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// "rgba(0xff7f00ff)": the truncated 32-bit value in lower-case hex.
std::string rgba_text(const Rgba& c);
// "hsla(240.00, 100.00%, 50.00%, 1.00)".
std::string hsla_text(const Hsla& c);
// The structured debug form: "Hsla { h: 0.0, s: 0.0, l: 1.0, a: 1.0 }".
std::string hsla_debug(const Hsla& c);
std::string rgba_debug(const Rgba& c);

}  // namespace color

template <>
struct fmt::formatter<color::Rgba> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const color::Rgba& c, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(color::rgba_text(c), ctx);
  }
};

template <>
struct fmt::formatter<color::Hsla> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const color::Hsla& c, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(color::hsla_text(c), ctx);
  }
};
