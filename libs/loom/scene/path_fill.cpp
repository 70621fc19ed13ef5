/*
 * Feeds polylines to a GLU tessellator and collects the triangles that come back through
 * callbacks. gluTessBeginPolygon is given the FillState, which GLU passes to the callbacks as
 * their last argument. Input points go in as TessVertex pointers; on_vertex gives each an output
 * index at first use and groups them in threes, while on_combine adds vertices where edges meet.
 * Errors and a full vertex list are only noted during the run and are read after the polygon has
 * ended.
 */
#include "loom/scene/path_fill.h"

#include <GL/glu.h>

#include <deque>
#include <memory>

namespace loom::scene {

namespace {
struct TessVertex {
  GLdouble coords[3] {0, 0, 0};
  int index { -1 };
};

// GLU holds pointers to the vertices until the polygon ends. A deque leaves its elements in place
// as it grows at the end, where a vector could move them.
struct FillState {
  std::deque<TessVertex> vertices;
  Tessellation out;
  std::uint16_t triangle[3] {0, 0, 0};
  int corner { 0 };
  GLenum error { 0 };
};

using Callback = void (*)();

void on_begin(GLenum, void*) {}
void on_edge_flag(GLboolean, void*) {}
void on_end(void*) {}

void on_vertex(void* vertex, void* data) {
  auto& state = *static_cast<FillState*>(data);
  auto& v = *static_cast<TessVertex*>(vertex);
  // A vertex shared between triangles is stored once: a square gives 4 positions and 6 indices.
  if (v.index < 0) {
    auto index = state.out.add_vertex({v.coords[0], v.coords[1]});
    // A callback cannot return a failure through GLU, so the refusal stays in `out` until status()
    // is asked.
    if (!index) return;
    v.index = *index;
  }
  state.triangle[state.corner++] = static_cast<std::uint16_t>(v.index);
  if (state.corner == 3) {
    state.out.add_triangle(state.triangle[0], state.triangle[1], state.triangle[2]);
    state.corner = 0;
  }
}

// The blend weights are ignored because a vertex carries only its position. GLU later hands the
// pointer stored in `*out` to on_vertex.
void on_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data) {
  auto& state = *static_cast<FillState*>(data);
  TessVertex& v = state.vertices.emplace_back();
  v.coords[0] = coords[0];
  v.coords[1] = coords[1];
  *out = &v;
}

void on_error(GLenum code, void* data) {
  auto& state = *static_cast<FillState*>(data);
  // Keeps the first error, since later ones may merely follow from it.
  if (state.error == 0) state.error = code;
}

struct TessDeleter {
  void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
};
}  // namespace

xstd::Result<Tessellation> fill_polylines(const std::vector<Polyline>& lines, const FillOptions& options) {
  TRY(check_tolerance(options.tolerance));
  std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
  if (!tess) return tessellation_error(kInternalError, "out of memory");
  GLUtesselator* t = tess.get();
  gluTessProperty(t, GLU_TESS_WINDING_RULE,
                  options.fill_rule == FillRule::EvenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
  // The path lies in the plane z = 0; a fixed normal spares the
  // tessellator guessing one (and failing on degenerate input).
  gluTessNormal(t, 0, 0, 1);
  gluTessCallback(t, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&on_begin));
  // NOTE: an edge-flag callback makes GLU hand out separate triangles only,
  // never fans or strips.
  gluTessCallback(t, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&on_edge_flag));
  gluTessCallback(t, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&on_vertex));
  gluTessCallback(t, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&on_end));
  gluTessCallback(t, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&on_error));
  // Without this callback GLU reports an error when it needs a new vertex at a crossing, and the
  // fill fails.
  if (options.handle_intersections) gluTessCallback(t, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&on_combine));

  FillState state;
  gluTessBeginPolygon(t, &state);
  for (const Polyline& line : lines) {
    // Fewer than three points enclose no area.
    if (line.points.size() < 3) continue;
    gluTessBeginContour(t);
    for (const Vec2& p : line.points) {
      TessVertex& v = state.vertices.emplace_back();
      v.coords[0] = p.x;
      v.coords[1] = p.y;
      gluTessVertex(t, v.coords, &v);
    }
    gluTessEndContour(t);
  }
  gluTessEndPolygon(t);

  if (state.error != 0) {
    const auto* text = reinterpret_cast<const char*>(gluErrorString(state.error));
    return tessellation_error(kInternalError, text ? text : "GLU error");
  }
  TRY(state.out.status());
  return std::move(state.out);
}

}  // namespace loom::scene
