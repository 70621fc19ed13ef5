#pragma once
// A math list set as rows: TeX's spacing between atoms by class (a binary
// atom with no operands around it sets as ordinary; the spaces marked as
// such vanish in scripts), the fragments side by side on one baseline, and
// line breaks and alignment points making several lines whose columns
// alternate right and left alignment.

#include <vector>

#include "xmath/layout/context.h"
#include "xmath/layout/fragment.h"

namespace xmath::layout {

// The space TeX puts between atoms of the two classes, in the style's size.
double atom_space(Class left, Class right, eval::MathSize size, double em);

// The list with its spaces, as one frame; several lines when it breaks,
// centred on the axis.
frame::Frame build_row(std::vector<Fragment> fragments, const Context& ctx, const Style& style);

// The list as one fragment: the fragment itself when it is alone (a glyph
// keeps its metrics for scripts and accents), else the row's frame as an
// ordinary atom.
Fragment row_fragment(std::vector<Fragment> fragments, const Context& ctx, const Style& style);

// Places `source` into `target` with its baseline's start at `at`, merging a
// glyph into the text run before it when it continues that run.
void place(frame::Frame& target, frame::Point at, Fragment&& source);

}  // namespace xmath::layout
