#pragma once
// The debug text of a style refinement, as logs print it: the type name
// and only the fields that are set, in declaration order, ending in
// ", .. }" when some field is unset ("StyleRefinement { .. }" when none
// is). Per-edge, per-dimension, per-corner and per-axis fields print as
// nested records by the same rule.
//
//   StyleRefinement r;
//   r.display = Display::Flex;
//   debug(r);  // "StyleRefinement { display: Some(Flex), .. }"

#include <string>

#include "loom/style/style.h"

namespace loom::style {

std::string debug(const StyleRefinement& refinement);
// "BoxShadow { color: color::Hsla { .. }, offset: Point { x: 0 px, y: 1 px }, blur_radius: 2 px, spread_radius: 0 px, inset: false }"
std::string debug(const BoxShadow& shadow);
std::string debug(const LiquidGlassStyle& style);
std::string debug(const GridTemplate& grid);
std::string debug(const GridLocation& location);
std::string debug(CursorStyle cursor);

}  // namespace loom::style
