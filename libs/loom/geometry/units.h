#pragma once
// Length units of the framework: logical pixels, rems (multiples of the
// window's rem size) and whole device pixels, and the lengths built on them.
// Plain values; every operation is pure.

#include <cstdint>
#include <optional>
#include <string>

#include "xstd/total_order.h"

namespace loom::geometry {

// Compares floats by a total order (negative NaN < -inf < ... < -0 < +0 < ... < +inf < NaN).
using xstd::total_cmp;
using xstd::total_max;
using xstd::total_min;

// Float to 32-bit integer: NaN gives 0, out-of-range values saturate, the
// rest is cut towards zero.
std::int32_t saturating_i32(double value);
// The shortest decimal text that reads back as the same float, never with
// an exponent (12 -> "12", 12.5 -> "12.5").
std::string shortest_decimal(float value);

struct Pixels {
  float value { 0 };

  constexpr Pixels() = default;
  constexpr explicit Pixels(float v) : value(v) {}
  // "12.5px"
  std::string fmt() const;
  // "12.5 px"
  std::string fmt_debug() const;

  friend constexpr Pixels operator+(Pixels a, Pixels b) { return Pixels(a.value + b.value); }
  friend constexpr Pixels operator-(Pixels a, Pixels b) { return Pixels(a.value - b.value); }
  friend constexpr Pixels operator-(Pixels a) { return Pixels(-a.value); }
  friend constexpr Pixels operator*(Pixels a, float f) { return Pixels(a.value * f); }
  friend constexpr Pixels operator*(float f, Pixels a) { return Pixels(a.value * f); }
  friend constexpr Pixels operator/(Pixels a, float f) { return Pixels(a.value / f); }
  friend constexpr bool operator==(Pixels a, Pixels b) { return a.value == b.value; }
  friend int total_cmp(Pixels a, Pixels b) { return total_cmp(a.value, b.value); }
  friend constexpr bool operator<(Pixels a, Pixels b) { return a.value < b.value; }
  friend constexpr bool operator<=(Pixels a, Pixels b) { return a.value <= b.value; }
  friend constexpr bool operator>(Pixels a, Pixels b) { return a.value > b.value; }
  friend constexpr bool operator>=(Pixels a, Pixels b) { return a.value >= b.value; }
  Pixels& operator+=(Pixels other) {
    value += other.value;
    return *this;
  }
  Pixels& operator-=(Pixels other) {
    value -= other.value;
    return *this;
  }
};

constexpr Pixels px(float value) { return Pixels(value); }

struct Rems {
  float value { 0 };

  constexpr Rems() = default;
  constexpr explicit Rems(float v) : value(v) {}
  // "1.5rem"
  std::string fmt() const;
  constexpr Pixels to_pixels(Pixels rem_size) const { return Pixels(value * rem_size.value); }
  friend constexpr bool operator==(Rems a, Rems b) { return a.value == b.value; }
};

constexpr Rems rems(float value) { return Rems(value); }

struct DevicePixels {
  std::int32_t value { 0 };

  constexpr DevicePixels() = default;
  constexpr explicit DevicePixels(std::int32_t v) : value(v) {}
  // "12 px (device)"
  std::string fmt() const;
  friend constexpr bool operator==(DevicePixels a, DevicePixels b) { return a.value == b.value; }
};

// A length that needs at most the rem size to become pixels.
struct FixedLength {
  enum class Kind : std::uint8_t { Pixels = 0, Rems = 1 };
  Kind kind { Kind::Pixels };
  float value { 0 };

  static constexpr FixedLength pixels(float v) { return {Kind::Pixels, v}; }
  static constexpr FixedLength rems(float v) { return {Kind::Rems, v}; }
  constexpr FixedLength() = default;
  constexpr FixedLength(Kind k, float v) : kind(k), value(v) {}
  constexpr FixedLength(Pixels p) : kind(Kind::Pixels), value(p.value) {}  // NOLINT: implicit by design
  constexpr FixedLength(Rems r) : kind(Kind::Rems), value(r.value) {}      // NOLINT

  constexpr Pixels to_pixels(Pixels rem_size) const {
    return kind == Kind::Pixels ? Pixels(value) : Pixels(value * rem_size.value);
  }
  std::string fmt() const;
  friend constexpr bool operator==(FixedLength a, FixedLength b) { return a.kind == b.kind && a.value == b.value; }
};
using AbsoluteLength = FixedLength;

// A fixed length or a fraction of a reference length (0.5 = half).
struct FixedOrFractionLength {
  enum class Kind : std::uint8_t { Pixels = 0, Rems = 1, Fraction = 2 };
  Kind kind { Kind::Pixels };
  float value { 0 };

  static constexpr FixedOrFractionLength pixels(float v) { return {Kind::Pixels, v}; }
  static constexpr FixedOrFractionLength rems(float v) { return {Kind::Rems, v}; }
  static constexpr FixedOrFractionLength fraction(float v) { return {Kind::Fraction, v}; }
  constexpr FixedOrFractionLength() = default;
  constexpr FixedOrFractionLength(Kind k, float v) : kind(k), value(v) {}
  constexpr FixedOrFractionLength(FixedLength f)  // NOLINT: implicit by design
      : kind(f.kind == FixedLength::Kind::Pixels ? Kind::Pixels : Kind::Rems), value(f.value) {}
  constexpr FixedOrFractionLength(Pixels p) : FixedOrFractionLength(FixedLength(p)) {}  // NOLINT

  bool is_fraction() const { return kind == Kind::Fraction; }
  FixedLength fixed() const {
    return {kind == Kind::Rems ? FixedLength::Kind::Rems : FixedLength::Kind::Pixels, value};
  }
  // Pixels as they are, rems times the rem size, a fraction times `reference`.
  Pixels to_pixels(FixedLength reference, Pixels rem_size) const;
  // "50%" for a fraction, else the fixed form.
  std::string fmt() const;
  friend constexpr bool operator==(FixedOrFractionLength a, FixedOrFractionLength b) {
    return a.kind == b.kind && a.value == b.value;
  }
};
using DefiniteLength = FixedOrFractionLength;

// A definite length or auto.
struct Length {
  bool is_auto { true };
  DefiniteLength definite {};

  static constexpr Length auto_() { return {}; }
  constexpr Length() = default;
  constexpr Length(DefiniteLength d) : is_auto(false), definite(d) {}  // NOLINT: implicit by design
  constexpr Length(FixedLength f) : is_auto(false), definite(f) {}     // NOLINT
  constexpr Length(Pixels p) : is_auto(false), definite(p) {}          // NOLINT
  friend constexpr bool operator==(const Length& a, const Length& b) {
    return a.is_auto == b.is_auto && (a.is_auto || a.definite == b.definite);
  }
};

// start + t × (end − start) in the unit of `end`; mixed units convert at
// the fixed 16 px per rem.
FixedLength lerp_fixed_length(FixedLength start, FixedLength end, float t);
// The start unchanged unless both are fixed lengths; an absent start stays absent.
Length lerp_length(const Length& start, const Length& end, float t);
std::optional<Length> lerp_length(const std::optional<Length>& start, const std::optional<Length>& end, float t);
// Pixels + pixels or rems + rems; anything else (mixed units, a fraction,
// auto) has no value.
std::optional<FixedLength> add_fixed_lengths(const Length& a, const Length& b);

}  // namespace loom::geometry
