// Strokes and room around a body: cancel lines (along the diagonal, or at
// an angle from the vertical as a negation slash), a frame drawn around it,
// and padding.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "xmath/layout/math.h"
#include "xmath/layout/row.h"

namespace xmath::layout {

namespace {

frame::ShapeItem stroked_line(double dx, double dy, double thickness, const Style& style) {
  return frame::ShapeItem {frame::Line {dx, dy}, std::nullopt, frame::Stroke {frame::Paint(style.fill), thickness}};
}

}  // namespace

Fragment lay_out_cancel(const Context& ctx, const eval::Cancel& node, const Style& style) {
  Fragment body = math_fragment(ctx, node.body, style);
  const double em = ctx.em(style);
  const double thickness = ctx.constant(Constant::FractionRuleThickness, style);
  const double width = body.width;
  const double height = body.height();
  const double cx = width / 2;
  const double cy = height / 2;
  // Half the line as a vector from the centre towards its upper end.
  double hx = 0;
  double hy = 0;
  const double overshoot = 0.1 * em;
  if (node.angle) {
    // A slash of at least a relation's height, leaning by the angle.
    const double theta = *node.angle * std::numbers::pi / 180;
    const double rise = std::max(height, 0.9 * em) / 2 + overshoot;
    hx = rise * std::tan(theta);
    hy = -rise;
  } else {
    const double diagonal = std::hypot(width, height);
    const double scale = diagonal > 0 ? (diagonal / 2 + overshoot) / diagonal : 0;
    hx = width * scale;
    hy = -height * scale;
  }
  const Class cls = body.cls;
  const double ascent = body.ascent;
  frame::Frame out({width, height}, ascent);
  place(out, {0, ascent}, std::move(body));
  auto stroke = [&](double sx) {
    out.push({cx - sx * hx, cy - hy}, stroked_line(2 * sx * hx, 2 * hy, thickness, style));
  };
  if (node.cross) {
    stroke(1);
    stroke(-1);
  } else {
    stroke(node.inverted ? -1 : 1);
  }
  Fragment result = frame_fragment(std::move(out), cls, style.size);
  return result;
}

Fragment lay_out_boxed(const Context& ctx, const eval::Boxed& node, const Style& style) {
  Fragment body = math_fragment(ctx, node.body, style);
  const double inset = ctx.resolve(node.inset, style);
  const double t = ctx.resolve(node.stroke, style);
  // The stroke runs along the inset's edge; its outer half is inside the
  // frame too.
  const double edge = inset + t / 2;
  const double width = body.width + 2 * inset + t;
  const double ascent = body.ascent + edge;
  const double descent = body.descent + edge;
  frame::Frame out({width, ascent + descent}, ascent);
  place(out, {edge, ascent}, std::move(body));
  const double right = width - t / 2;
  const double bottom = ascent + descent - t / 2;
  const double left = t / 2;
  const double top = t / 2;
  if (t > 0) {
    out.push({left, top}, stroked_line(right - left, 0, t, style));
    out.push({right, top}, stroked_line(0, bottom - top, t, style));
    out.push({right, bottom}, stroked_line(left - right, 0, t, style));
    out.push({left, bottom}, stroked_line(0, top - bottom, t, style));
  }
  return frame_fragment(std::move(out), Class::Ord, style.size);
}

Fragment lay_out_pad(const Context& ctx, const eval::Pad& node, const Style& style) {
  Fragment body = math_fragment(ctx, node.body, style);
  const double left = ctx.resolve(node.left, style);
  const double top = ctx.resolve(node.top, style);
  const double right = ctx.resolve(node.right, style);
  const double bottom = ctx.resolve(node.bottom, style);
  const double width = std::max(0.0, left + body.width + right);
  const double ascent = body.ascent + top;
  const double descent = body.descent + bottom;
  const Class cls = body.cls;
  frame::Frame out({width, std::max(0.0, ascent + descent)}, ascent);
  place(out, {left, ascent}, std::move(body));
  return frame_fragment(std::move(out), cls, style.size);
}

}  // namespace xmath::layout
