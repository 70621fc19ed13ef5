#pragma once
// Math content set into fragments: the dispatch over the content tree and
// the constructs' layouts, each in its own file (frac, root, attach, lr,
// accent, under_over, matrix, decorations). A construct lays out its parts
// in the styles TeX gives them and returns one fragment.

#include <vector>

#include "xmath/eval/content.h"
#include "xmath/layout/context.h"
#include "xmath/layout/fragment.h"

namespace xmath::layout {

// Appends what `content` sets as, in `style`, to `out`: a sequence
// contributes its children, so that spacing runs across it.
void lay_out_math(const Context& ctx, const eval::Content& content, const Style& style, std::vector<Fragment>& out);

// `content` as one fragment (a glyph stays a glyph).
Fragment math_fragment(const Context& ctx, const eval::Content& content, const Style& style);

Fragment lay_out_frac(const Context& ctx, const eval::Content& num, const eval::Content& den, bool rule,
                      const Style& style);
Fragment lay_out_root(const Context& ctx, const eval::Root& root, const Style& style);
Fragment lay_out_attach(const Context& ctx, const eval::Attach& attach, const Style& style);
// The fragment moved up or down so that its middle is on the math axis.
Fragment centred_on_axis(const Context& ctx, Fragment fragment, const Style& style);
// A glyph stretched vertically to `height`, centred on the axis; an empty
// text is a null delimiter, which takes no room.
Fragment stretched_delimiter(const Context& ctx, std::string_view delimiter, double height, const Style& style,
                             Class cls);
Fragment lay_out_lr(const Context& ctx, const eval::LeftRight& lr, const Style& style);
Fragment lay_out_accent(const Context& ctx, const eval::Accent& accent, const Style& style);
Fragment lay_out_under_over(const Context& ctx, const eval::UnderOver& node, const Style& style);
Fragment lay_out_matrix(const Context& ctx, const eval::Matrix& matrix, const Style& style);
Fragment lay_out_cases(const Context& ctx, const eval::Cases& cases, const Style& style);
Fragment lay_out_grid(const Context& ctx, const eval::Grid& grid, const Style& style);
Fragment lay_out_cancel(const Context& ctx, const eval::Cancel& cancel, const Style& style);
Fragment lay_out_boxed(const Context& ctx, const eval::Boxed& boxed, const Style& style);
Fragment lay_out_pad(const Context& ctx, const eval::Pad& pad, const Style& style);

// A filled rectangle of the style's colour; `top` from the frame's top.
void push_rule(frame::Frame& frame, double x, double top, double width, double thickness, const Style& style);

}  // namespace xmath::layout
