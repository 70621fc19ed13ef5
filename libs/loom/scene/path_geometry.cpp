/*
 * Builds the error texts the path stages share and keeps a tessellation within its 16-bit index
 * range, using an overflow flag that add_vertex sets and nothing here clears.
 */
#include "loom/scene/path_geometry.h"

namespace loom::scene {

xstd::Error tessellation_error(const char* kind, const std::string& detail) {
  return xstd::Error(detail.empty() ? std::string(kind) : std::string(kind) + ": " + detail);
}

xstd::Result<void> check_tolerance(double tolerance) {
  if (!std::isfinite(tolerance) || !(tolerance > 0)) {
    return tessellation_error(kUnsupportedParameter, "tolerance must be a positive number");
  }
  return xstd::ok();
}

std::optional<std::uint16_t> Tessellation::add_vertex(Vec2 p) {
  // The highest index handed out is 65534.
  if (overflowed || positions.size() >= kMaxVertices) {
    overflowed = true;
    return std::nullopt;
  }
  positions.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  return static_cast<std::uint16_t>(positions.size() - 1);
}

void Tessellation::add_triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  // After a refusal an index may be the stroker's fallback 0, so the triangle is dropped.
  if (overflowed) return;
  indices.insert(indices.end(), {a, b, c});
}

xstd::Result<void> Tessellation::status() const {
  if (overflowed) return tessellation_error(kTooManyVertices, "a path holds at most 65535");
  return xstd::ok();
}

}  // namespace loom::scene
