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
      case PathCommand::Kind::QuadTo: builder.quad_to(point(c.control), point(c.to)); break;
      case PathCommand::Kind::Close: builder.close(); break;
    }
  }
  auto path = builder.fill(window.scale_factor());
  if (!path) return;
  path->content_mask = window.content_mask().scale(window.scale_factor());
  const auto visible = path->bounds.intersect(path->content_mask.bounds);
  if (visible.size.width.value <= 0 || visible.size.height.value <= 0) return;
  path->fill = loom::style::Background::solid(state.color.with_opacity(window.element_opacity()));
  window.insert_primitive(std::move(*path));
}

}  // namespace text::text_selection
