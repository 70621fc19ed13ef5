#pragma once
// Stroking flattened sub-paths into triangles: a quad per segment, joins
// on the outer side of each turn, caps at the ends of open sub-paths, and
// a dot (by the start cap) for a sub-path of zero length. A lone move is
// not stroked.

#include <vector>

#include "loom/scene/path_geometry.h"
#include "loom/scene/path_options.h"

namespace loom::scene {

xstd::Result<Tessellation> stroke_polylines(const std::vector<Polyline>& lines, const StrokeOptions& options);

}  // namespace loom::scene
