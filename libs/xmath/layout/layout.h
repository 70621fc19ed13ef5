#pragma once
// The layout half of a compile: the evaluated content tree set into pages of
// frames by the OpenType MATH rules of the math font (HarfBuzz's MATH API
// gives the constants, glyph variants and assemblies, italics corrections,
// accent attachments and kerns). Formulas are set in Latin Modern Math,
// words inside them in Latin Modern Roman, markup text in Linux Libertine O.
//
//   eval::EvalOutput out = eval::evaluate(world);
//   auto document = layout::lay_out(*out.document, world);  // one page

#include "xmath/eval/eval.h"
#include "xmath/frame/frame.h"
#include "xstd/result.h"

namespace xmath::eval {
class World;
}

namespace xmath::layout {

// Fails when the world has no math font or a text size is negative or not
// a number; anything else lays out.
xstd::Result<frame::PagedDocument> lay_out(const eval::EvaluatedDocument& document, const eval::World& world);

}  // namespace xmath::layout
