/*
 * Turns lengths into pixels and text, and blends or adds them where their units allow it. Pixels
 * and rems can be blended, with the result in the end's unit; auto and fractions cannot, so
 * blending returns the start and adding returns nothing.
 */
#include "loom/geometry/units.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace loom::geometry {

std::int32_t saturating_i32(double value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(value);  // truncates towards zero
}

std::string shortest_decimal(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buffer[64];
  // Without a precision, to_chars writes the fewest digits that read back as the same float, such
  // as 0.1 or 16. It adds no terminator, so result.ptr marks the end.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

std::string Pixels::fmt() const { return shortest_decimal(value) + "px"; }
std::string Pixels::fmt_debug() const { return shortest_decimal(value) + " px"; }
std::string Rems::fmt() const { return shortest_decimal(value) + "rem"; }
std::string DevicePixels::fmt() const { return std::to_string(value) + " px (device)"; }

std::string FixedLength::fmt() const {
  return kind == Kind::Pixels ? Pixels(value).fmt() : Rems(value).fmt();
}

Pixels FixedOrFractionLength::to_pixels(FixedLength reference, Pixels rem_size) const {
  switch (kind) {
    case Kind::Pixels:
      return Pixels(value);
    case Kind::Rems:
      return Pixels(value * rem_size.value);
    case Kind::Fraction:
      // The reference may itself be in rems: a fraction of 0.25 of 4 rems at 16 pixels each is
      // 0.25 * 64 = 16.
      return Pixels(value * reference.to_pixels(rem_size).value);
  }
  return Pixels(value);
}

std::string FixedOrFractionLength::fmt() const {
  // The percentage is cut, not rounded: 0.125 prints as 12%.
  if (kind == Kind::Fraction) return std::to_string(saturating_i32(static_cast<double>(value * 100.0f))) + "%";
  return fixed().fmt();
}

FixedLength lerp_fixed_length(FixedLength start, FixedLength end, float t) {
  using K = FixedLength::Kind;
  float from = start.value;
  // Converts at a fixed 16 pixels per rem, as no rem size is passed in. From 2 rems to 48 pixels
  // at t 0.5: 32 + 0.5 * (48 - 32) = 40 pixels.
  if (start.kind == K::Rems && end.kind == K::Pixels) from = start.value * 16.0f;
  if (start.kind == K::Pixels && end.kind == K::Rems) from = start.value * 0.0625f;
  return {end.kind, from + t * (end.value - from)};
}

Length lerp_length(const Length& start, const Length& end, float t) {
  // Such a pair does not blend: the start is returned for every t, even 1.
  if (start.is_auto || end.is_auto || start.definite.is_fraction() || end.definite.is_fraction()) return start;
  return Length(lerp_fixed_length(start.definite.fixed(), end.definite.fixed(), t));
}

std::optional<Length> lerp_length(const std::optional<Length>& start, const std::optional<Length>& end, float t) {
  if (!start || !end) return start;
  return lerp_length(*start, *end, t);
}

std::optional<FixedLength> add_fixed_lengths(const Length& a, const Length& b) {
  if (a.is_auto || b.is_auto || a.definite.is_fraction() || b.definite.is_fraction()) return std::nullopt;
  // Mixed units have no sum without a rem size, so they give nothing.
  if (a.definite.kind != b.definite.kind) return std::nullopt;
  return FixedLength(a.definite.fixed().kind, a.definite.value + b.definite.value);
}

}  // namespace loom::geometry
