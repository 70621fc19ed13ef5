/*
 * Paints the selection outline by replaying the computed commands into a path builder and filling
 * the result as one path. Each early return leaves the window unpainted: no range, no commands, a
 * failed build, or an outline outside the content mask.
 */
#include "text/text_selection/text_selection.h"

#include "loom/scene/path_builder.h"
#include "text/text_selection/compute_selection_path.h"
#include "xlog/xlog.h"

namespace text::text_selection {

namespace {
constexpr const char* kTarget = "text::text_selection::xelement";
}

void paint_selection_path(const TextSelectionState& state, loom::window::Window& window) {
  if (!state.range) return;
  const auto& start = state.range->start;
  const auto& end = state.range->end;
  XLOG_DEBUG(kTarget, "range={}..{}, color=({}, {}, {}, {}), start_position=({}, {}), end_position=({}, {}), end_height={}",
             start.utf8_ix, end.utf8_ix, state.color.h, state.color.s, state.color.l, state.color.a, start.x, start.y,
             end.x, end.y, end.height);
  auto commands = compute_selection_path(state);
  if (commands.empty()) return;
  using loom::geometry::Pixels;
  auto point = [](const PathPoint& p) { return loom::scene::PathBuilder::Point {Pixels(p.x), Pixels(p.y)}; };
  loom::scene::PathBuilder builder;
  for (const auto& c : commands) {
    switch (c.kind) {
      case PathCommand::Kind::MoveTo: builder.move_to(point(c.to)); break;
      case PathCommand::Kind::LineTo: builder.line_to(point(c.to)); break;
      // The builder takes the control point first and the end point second, the reverse of the
      // field order in PathCommand.
      case PathCommand::Kind::QuadTo: builder.curve_to(point(c.control), point(c.to)); break;
      case PathCommand::Kind::Close: builder.close(); break;
    }
  }
  // Rows overlap where they meet: their union is filled once.
  loom::scene::FillOptions fill;
  fill.fill_rule = loom::scene::FillRule::NonZero;
  builder.fill(fill);
  auto path = std::move(builder).build();
  if (path.is_error()) {
    XLOG_ERROR(kTarget, "{}", path.error().display());
    return;
  }
  // The path's bounds and the mask are scaled by the same factor before they are intersected. The
  // scaled path serves this test only; the window receives the unscaled one.
  const float s = window.scale_factor();
  const auto visible = path->scale(s).bounds.intersect(window.content_mask().scale(s).bounds);
  // One dimension without extent is enough to show that nothing of the outline would be seen.
  if (visible.size.width.value <= 0 || visible.size.height.value <= 0) return;
  window.paint_path(*path, loom::style::Background::solid(state.color));
}

}  // namespace text::text_selection
