#pragma once
// Cutting flattened sub-paths into dashes. Distances run along the whole
// path, sub-path after sub-path, with a closed sub-path's closing edge
// counted; even entries of the pattern are dashes, odd ones gaps, and the
// pattern starts at distance 0 once for the whole path. A dash that runs
// past the end of a sub-path goes on at the start of the next as a new
// open sub-path.

#include <span>
#include <vector>

#include "loom/scene/path_geometry.h"

namespace loom::scene {

// Fails on a pattern that never advances (empty, or no positive entry), a
// negative or NaN entry, and one so fine that the dashes alone would pass
// the vertex limit.
xstd::Result<std::vector<Polyline>> dash_polylines(const std::vector<Polyline>& lines, std::span<const float> pattern);

}  // namespace loom::scene
