#pragma once
// The pieces the path builder's stages share: points in double precision,
// flattened sub-paths, and the tessellation output with its vertex limit.
// Positions are logical pixels until the path is scaled for painting.

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "xstd/result.h"

namespace loom::scene {

struct Vec2 {
  double x { 0 };
  double y { 0 };
  friend bool operator==(const Vec2&, const Vec2&) = default;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, double f) { return {a.x * f, a.y * f}; }
  friend Vec2 operator*(double f, Vec2 a) { return {a.x * f, a.y * f}; }
  double length() const { return std::hypot(x, y); }
};

inline double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline Vec2 lerp(Vec2 a, Vec2 b, double t) { return a + (b - a) * t; }

// One sub-path as straight segments. A closed polyline's last point is
// joined back to its first; the closing point itself is not repeated.
struct Polyline {
  std::vector<Vec2> points;
  bool closed { false };
  friend bool operator==(const Polyline&, const Polyline&) = default;
};

// The error texts of a failed build.
inline constexpr const char* kTooManyVertices = "too many vertices";
inline constexpr const char* kUnsupportedParameter = "unsupported parameter";
inline constexpr const char* kInternalError = "internal tessellator error";

xstd::Error tessellation_error(const char* kind, const std::string& detail);

// A curve tolerance must be a positive finite number.
xstd::Result<void> check_tolerance(double tolerance);

// Triangles over 16-bit indices: at most 65,535 vertices per path.
struct Tessellation {
  static constexpr std::size_t kMaxVertices = 65535;

  std::vector<std::array<float, 2>> positions;
  std::vector<std::uint16_t> indices;
  // Set once a vertex past the limit was refused; later calls do nothing.
  bool overflowed { false };

  // The new vertex's index, or none (and `overflowed`) past the limit.
  std::optional<std::uint16_t> add_vertex(Vec2 p);
  void add_triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c);
  // The limit's error when a vertex was refused.
  xstd::Result<void> status() const;
};

}  // namespace loom::scene
