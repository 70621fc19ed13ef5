#include "loom/scene/path_builder.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>

namespace loom::scene {

namespace {

using geometry::Pixels;

// NOTE: a quadratic's deviation from its chord is a quarter of the control
// point's distance from it; a tenth of a device pixel cannot be seen.
constexpr float kTolerance = 0.1f;

struct Tessellation {
  std::deque<std::array<GLdouble, 3>> combined;
  std::vector<ScaledPoint> triangles;
  bool failed { false };
};

void GLAPIENTRY on_vertex(void* vertex, void* data) {
  const auto* v = static_cast<const GLdouble*>(vertex);
  static_cast<Tessellation*>(data)->triangles.push_back({Pixels(float(v[0])), Pixels(float(v[1]))});
}

void GLAPIENTRY on_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data) {
  auto& t = *static_cast<Tessellation*>(data);
  t.combined.push_back({coords[0], coords[1], coords[2]});
  *out = t.combined.back().data();
}

// With an edge-flag callback the tessellator hands out plain triangles only.
void GLAPIENTRY on_edge_flag(GLboolean, void*) {}
void GLAPIENTRY on_begin(GLenum, void*) {}
void GLAPIENTRY on_error(GLenum, void* data) { static_cast<Tessellation*>(data)->failed = true; }

struct TessDeleter {
  void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
};

}  // namespace

void PathBuilder::move_to(Point to) {
  m_contours.push_back({to});
  m_open = true;
}

void PathBuilder::line_to(Point to) {
  if (!m_open) {
    move_to(to);
    return;
  }
  m_contours.back().push_back(to);
}

void PathBuilder::quad_to(Point control, Point to) {
  if (!m_open) move_to(control);
  const Point from = m_contours.back().back();
  // The deviation of the chord bounds the segment count.
  const float dx = from.x.value - 2 * control.x.value + to.x.value;
  const float dy = from.y.value - 2 * control.y.value + to.y.value;
  const float deviation = std::sqrt(dx * dx + dy * dy) / 4;
  const int steps = std::clamp(int(std::ceil(std::sqrt(deviation / kTolerance))), 1, 64);
  for (int i = 1; i <= steps; ++i) {
    const float t = float(i) / float(steps);
    const float u = 1 - t;
    const float x = u * u * from.x.value + 2 * u * t * control.x.value + t * t * to.x.value;
    const float y = u * u * from.y.value + 2 * u * t * control.y.value + t * t * to.y.value;
    m_contours.back().push_back({Pixels(x), Pixels(y)});
  }
}

void PathBuilder::close() { m_open = false; }

std::optional<Path> PathBuilder::fill(float scale_factor) const {
  std::size_t points = 0;
  for (const auto& contour : m_contours) points += contour.size();
  if (points < 3 || !std::isfinite(scale_factor)) return std::nullopt;
  std::vector<std::array<GLdouble, 3>> coords;
  coords.reserve(points);
  Tessellation t;
  std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
  if (!tess) return std::nullopt;
  using Callback = void(GLAPIENTRY*)();
  gluTessCallback(tess.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&on_begin));
  gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&on_vertex));
  gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&on_combine));
  gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&on_edge_flag));
  gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&on_error));
  gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  gluTessNormal(tess.get(), 0, 0, 1);
  gluTessBeginPolygon(tess.get(), &t);
  for (const auto& contour : m_contours) {
    if (contour.size() < 3) continue;
    gluTessBeginContour(tess.get());
    for (const auto& p : contour) {
      const float x = p.x.value * scale_factor;
      const float y = p.y.value * scale_factor;
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      coords.push_back({x, y, 0});
      gluTessVertex(tess.get(), coords.back().data(), coords.back().data());
    }
    gluTessEndContour(tess.get());
  }
  gluTessEndPolygon(tess.get());
  if (t.failed || t.triangles.size() < 3) return std::nullopt;

  Path path;
  float left = t.triangles[0].x.value, right = left, top = t.triangles[0].y.value, bottom = top;
  path.vertices.reserve(t.triangles.size());
  for (const auto& p : t.triangles) {
    left = std::min(left, p.x.value);
    right = std::max(right, p.x.value);
    top = std::min(top, p.y.value);
    bottom = std::max(bottom, p.y.value);
    // (0, 1): inside the curve's parabola, so the rasteriser covers it whole.
    path.vertices.push_back({p, {Pixels(0), Pixels(1)}, {}});
  }
  path.bounds = ScaledBounds::from_corners({Pixels(left), Pixels(top)}, {Pixels(right), Pixels(bottom)});
  path.start = t.triangles.front();
  path.current = t.triangles.back();
  path.contour_count = m_contours.size();
  return path;
}

}  // namespace loom::scene
