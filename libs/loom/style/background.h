#pragma once
// Background: the fill of quads and paths, in the exact 404-byte form the
// renderer uploads. Only the member chosen by `fill_type` means anything;
// the builders zero the others (colour stops included), so two fills built
// the same way compare equal byte for byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "color/color.h"

namespace loom::style {

// "Hsla { h: 0, s: 1, l: 0.5, a: 1 }": a colour as style debug texts print it.
std::string debug(const color::Hsla& color);

enum class ColorSpace : std::uint32_t { Srgb, Oklab, Oklch, Lab, Lch, Hsl, Hsv, Xyz };
enum class RadialGradientShape : std::uint32_t { Eclipse, Circle };
enum class FillType : std::uint32_t { Solid, LinearGradient, RadialGradient, SlashPattern, CheckerboardPattern };

struct ColorStop {
  float position { 0 };
  color::Hsla color {};
  friend bool operator==(const ColorStop&, const ColorStop&) = default;
};

inline constexpr std::size_t kMaxColorStops = 8;

struct LinearGradient {
  float angle { 0 };
  ColorSpace color_space { ColorSpace::Srgb };
  std::uint32_t stop_count { 0 };
  std::array<ColorStop, kMaxColorStops> color_stops {};
  friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
  std::string debug() const;
};

struct RadialGradient {
  ColorSpace color_space { ColorSpace::Srgb };
  std::uint32_t stop_count { 0 };
  std::array<ColorStop, kMaxColorStops> color_stops {};
  RadialGradientShape shape { RadialGradientShape::Eclipse };
  friend bool operator==(const RadialGradient&, const RadialGradient&) = default;
  std::string debug() const;
};

struct SlashPattern {
  color::Hsla color {};
  float height { 0 };
  friend bool operator==(const SlashPattern&, const SlashPattern&) = default;
};

struct CheckerboardPattern {
  color::Hsla color {};
  float size { 0 };
  friend bool operator==(const CheckerboardPattern&, const CheckerboardPattern&) = default;
};

struct Background {
  FillType fill_type { FillType::Solid };
  color::Hsla color {};
  LinearGradient linear_gradient {};
  RadialGradient radial_gradient {};
  SlashPattern slash_pattern {};
  CheckerboardPattern checkerboard_pattern {};

  static Background solid(color::Hsla color);
  static Background linear(const LinearGradient& gradient);
  static Background radial(const RadialGradient& gradient);
  static Background slash(color::Hsla color, float height);
  static Background checkerboard(color::Hsla color, float size);

  // Every colour of the fill with alpha × opacity.
  Background with_opacity(float opacity) const;
  bool is_transparent_solid() const { return fill_type == FillType::Solid && color.a == 0; }
  friend bool operator==(const Background&, const Background&) = default;
  std::string debug() const;
};

static_assert(sizeof(ColorStop) == 20);
static_assert(sizeof(LinearGradient) == 172);
static_assert(sizeof(RadialGradient) == 172);
static_assert(sizeof(Background) == 404);
static_assert(offsetof(Background, color) == 4);
static_assert(offsetof(Background, linear_gradient) == 20);
static_assert(offsetof(Background, radial_gradient) == 192);
static_assert(offsetof(Background, slash_pattern) == 364);
static_assert(offsetof(Background, checkerboard_pattern) == 384);

}  // namespace loom::style
