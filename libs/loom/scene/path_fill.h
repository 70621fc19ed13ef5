#pragma once
// Filling flattened sub-paths through the GLU polygon tessellator: every
// sub-path is a closed contour, the fill rule picks the inside, and
// crossing edges are split where they cross.

#include <vector>

#include "loom/scene/path_geometry.h"
#include "loom/scene/path_options.h"

namespace loom::scene {

xstd::Result<Tessellation> fill_polylines(const std::vector<Polyline>& lines, const FillOptions& options);

}  // namespace loom::scene
