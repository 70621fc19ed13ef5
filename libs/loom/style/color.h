#pragma once
// Hsla: the colour of styles and of every painted primitive. The hue is a
// fraction of the turn; all four components are 0..1 in well-formed input.
// 16 bytes, laid out as the renderer reads it.

#include <string>

namespace loom::style {

struct Hsla {
  float h { 0 };
  float s { 0 };
  float l { 0 };
  float a { 0 };

  friend constexpr bool operator==(const Hsla&, const Hsla&) = default;
  static constexpr Hsla transparent_black() { return {0, 0, 0, 0}; }
  static constexpr Hsla black() { return {0, 0, 0, 1}; }
  static constexpr Hsla white() { return {0, 0, 1, 1}; }

  // x <= 0 scales the alpha by (max(x, -1) + 1); x > 0 moves it towards 1 by
  // min(x, 1) of the way.
  Hsla shift_alpha(float x) const;
  // The same colour with alpha × opacity.
  Hsla with_opacity(float opacity) const { return {h, s, l, a * opacity}; }
  // "Hsla { h: 0, s: 0, l: 0, a: 1 }"
  std::string debug() const;
};

struct Rgba {
  float r { 0 };
  float g { 0 };
  float b { 0 };
  float a { 0 };
};

Rgba to_rgba(const Hsla& color);
Hsla to_hsla(const Rgba& color);
// Both colours in RGBA, each channel interpolated by t, back to HSLA.
Hsla lerp_rgb(const Hsla& from, const Hsla& to, float t);

}  // namespace loom::style
