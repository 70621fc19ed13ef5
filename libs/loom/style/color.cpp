/*
 * Changes alpha, converts between HSLA and RGBA, and mixes two colours by going to RGBA and back,
 * so the mix follows the channels and not the hue circle.
 */
#include "loom/style/color.h"

#include <algorithm>
#include <cmath>

#include "loom/geometry/units.h"

namespace loom::style {

Hsla Hsla::shift_alpha(float x) const {
  Hsla out = *this;
  // With alpha 0.8, x = -0.25 gives 0.75 × 0.8 = 0.6; with alpha 0.6, x = 0.5 gives 0.6 + 0.5 ×
  // 0.4 = 0.8.
  if (x <= 0) {
    out.a = (std::max(x, -1.0f) + 1.0f) * a;
  } else {
    out.a = a + std::min(x, 1.0f) * (1.0f - a);
  }
  return out;
}

std::string Hsla::debug() const {
  using geometry::shortest_decimal;
  return "Hsla { h: " + shortest_decimal(h) + ", s: " + shortest_decimal(s) + ", l: " + shortest_decimal(l) +
         ", a: " + shortest_decimal(a) + " }";
}

namespace {
float hue_to_channel(float p, float q, float t) {
  // The callers pass the hue shifted by a third, so one turn either way brings it back into 0..1.
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0f / 6) return p + (q - p) * 6 * t;
  if (t < 0.5f) return q;
  if (t < 2.0f / 3) return p + (q - p) * (2.0f / 3 - t) * 6;
  return p;
}
}  // namespace

Rgba to_rgba(const Hsla& c) {
  if (c.s == 0) return {c.l, c.l, c.l, c.a};
  float q = c.l < 0.5f ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
  float p = 2 * c.l - q;
  return {hue_to_channel(p, q, c.h + 1.0f / 3), hue_to_channel(p, q, c.h), hue_to_channel(p, q, c.h - 1.0f / 3), c.a};
}

Hsla to_hsla(const Rgba& c) {
  float max = std::max({c.r, c.g, c.b});
  float min = std::min({c.r, c.g, c.b});
  float l = (max + min) / 2;
  // Greys leave here, before the divisions by `d`, with hue and saturation 0.
  if (max == min) return {0, 0, l, c.a};
  float d = max - min;
  float s = l > 0.5f ? d / (2 - max - min) : d / (max + min);
  float h;
  if (max == c.r) {
    // Adding 6 keeps the hue positive: (1, 0, 0.5) gives -0.5 + 6 = 5.5, then 5.5 / 6.
    h = (c.g - c.b) / d + (c.g < c.b ? 6.0f : 0.0f);
  } else if (max == c.g) {
    h = (c.b - c.r) / d + 2;
  } else {
    h = (c.r - c.g) / d + 4;
  }
  return {h / 6, s, l, c.a};
}

Hsla lerp_rgb(const Hsla& from, const Hsla& to, float t) {
  Rgba a = to_rgba(from);
  Rgba b = to_rgba(to);
  auto mix = [t](float x, float y) { return x + (y - x) * t; };
  return to_hsla({mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)});
}

}  // namespace loom::style
