/*
 * Builds fill values and turns them into debug text. Each builder starts from a default Background
 * and sets `fill_type` plus what that kind needs, so the members it leaves alone stay at zero and
 * the defaulted comparison sees no stray difference. `with_opacity` works on a copy and scales the
 * colours of all members, whatever the kind, while `debug` reads just what `fill_type` selects.
 */
#include "loom/style/background.h"

#include "loom/geometry/units.h"

namespace loom::style {

std::string debug(const color::Hsla& c) {
  using geometry::shortest_decimal;
  return "Hsla { h: " + shortest_decimal(c.h) + ", s: " + shortest_decimal(c.s) + ", l: " + shortest_decimal(c.l) +
         ", a: " + shortest_decimal(c.a) + " }";
}

namespace {
// Indexed by ColorSpace, so it follows the enumerators' order; a new one needs its name here and a
// higher limit in `color_space_name`.
constexpr const char* kColorSpaceNames[] = {"Srgb", "Oklab", "Oklch", "Lab", "Lch", "Hsl", "Hsv", "Xyz"};

const char* color_space_name(ColorSpace space) {
  auto i = static_cast<std::uint32_t>(space);
  return i < 8 ? kColorSpaceNames[i] : "?";
}

std::string stops_debug(const std::array<ColorStop, kMaxColorStops>& stops, std::uint32_t count) {
  std::string out = "[";
  // The second limit keeps a `stop_count` above 8 from reading past the array: a count of 10
  // prints 8 stops.
  for (std::uint32_t i = 0; i < count && i < kMaxColorStops; ++i) {
    if (i) out += ", ";
    out += "ColorStop { position: " + geometry::shortest_decimal(stops[i].position) +
           ", color: " + debug(stops[i].color) + " }";
  }
  return out + "]";
}
}  // namespace

std::string LinearGradient::debug() const {
  return "LinearGradient(" + geometry::shortest_decimal(angle) + ", " + color_space_name(color_space) + ", " +
         stops_debug(color_stops, stop_count) + ")";
}

std::string RadialGradient::debug() const {
  // The first operand has to be a std::string, since two plain literals cannot be joined with +.
  return std::string("RadialGradient(") + (shape == RadialGradientShape::Circle ? "Circle" : "Eclipse") + ", " +
         color_space_name(color_space) + ", " + stops_debug(color_stops, stop_count) + ")";
}

Background Background::solid(color::Hsla color) {
  Background b;
  b.fill_type = FillType::Solid;
  b.color = color;
  return b;
}

Background Background::linear(const LinearGradient& gradient) {
  Background b;
  b.fill_type = FillType::LinearGradient;
  b.linear_gradient = gradient;
  return b;
}

Background Background::radial(const RadialGradient& gradient) {
  Background b;
  b.fill_type = FillType::RadialGradient;
  b.radial_gradient = gradient;
  return b;
}

Background Background::slash(color::Hsla color, float height) {
  Background b;
  b.fill_type = FillType::SlashPattern;
  b.color = color;
  // The colour is held twice, in `color` and in the pattern, so code that changes one must change
  // the other, as `with_opacity` does.
  b.slash_pattern = {color, height};
  return b;
}

Background Background::checkerboard(color::Hsla color, float size) {
  Background b;
  b.fill_type = FillType::CheckerboardPattern;
  b.color = color;
  b.checkerboard_pattern = {color, size};
  return b;
}

Background Background::with_opacity(float opacity) const {
  Background b = *this;
  b.color = color.with_opacity(opacity);
  // This covers all 8 stops, not just the first `stop_count`; the unused ones have alpha 0 and
  // stay at 0.
  for (auto& stop : b.linear_gradient.color_stops) stop.color = stop.color.with_opacity(opacity);
  for (auto& stop : b.radial_gradient.color_stops) stop.color = stop.color.with_opacity(opacity);
  b.slash_pattern.color = slash_pattern.color.with_opacity(opacity);
  b.checkerboard_pattern.color = checkerboard_pattern.color.with_opacity(opacity);
  return b;
}

std::string Background::debug() const {
  switch (fill_type) {
    case FillType::Solid:
      // Qualified because the member `debug` hides the free function of that name here.
      return "Solid(" + style::debug(color) + ")";
    case FillType::LinearGradient:
      return linear_gradient.debug();
    case FillType::RadialGradient:
      return radial_gradient.debug();
    case FillType::SlashPattern:
      return "SlashPattern(" + style::debug(slash_pattern.color) + ", " + geometry::shortest_decimal(slash_pattern.height) +
             ")";
    case FillType::CheckerboardPattern:
      return "CheckerboardPattern(" + style::debug(checkerboard_pattern.color) + ", " +
             geometry::shortest_decimal(checkerboard_pattern.size) + ")";
  }
  // Reached when `fill_type` holds a number that is no enumerator.
  return "Background(?)";
}

}  // namespace loom::style
