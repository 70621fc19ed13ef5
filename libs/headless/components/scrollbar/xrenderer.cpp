/*
 * Keeps the state behind a scrollbar's thumb between frames and turns pointer movement into a
 * thumb that appears and later hides. A move inside the viewport sets visibility to Shown and
 * stores a fresh task, which waits one second and sets Hidden. A further move restarts the wait,
 * so the delay runs from the latest move. A configuration has to be stored before pointer moves
 * are handled, because the viewport is read from it.
 */
#include "headless/components/scrollbar/xrenderer.h"

#include <chrono>

#include <fmt/format.h>

#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace headless::components::scrollbar {

std::string ThumbState::debug() const {
  switch (kind) {
    case Kind::Ready: return "Ready";
    case Kind::Hover: return "Hover";
    case Kind::Dragging: return fmt::format("Dragging({})", grab);
  }
  // Reached only by a value outside the three enumerators, which prints as Ready.
  return "Ready";
}

color::Hsla thumb_color(ThumbState::Kind kind) {
  switch (kind) {
    case ThumbState::Kind::Hover: return {0, 0, 0.64f, 0.2f};
    case ThumbState::Kind::Ready:
    case ThumbState::Kind::Dragging: break;
  }
  // Ready and Dragging share this stronger tint; Hover differs only in alpha, 0.2 against 0.5.
  return {0, 0, 0.64f, 0.5f};
}

}  // namespace headless::components::scrollbar

namespace headless::components::scrollbar::xrenderer {

namespace {
constexpr std::string_view kTarget = "headless::components::scrollbar::xrenderer";

std::string point_text(loom::geometry::Point<loom::geometry::Pixels> p) {
  return fmt::format("Point {{ x: {}, y: {} }}", p.x.fmt(), p.y.fmt());
}
std::string bounds_text(const loom::geometry::Bounds<loom::geometry::Pixels>& b) {
  return fmt::format("Bounds {{ origin: {}, size: Size {{ {} × {} }} }}", point_text(b.origin), b.size.width.fmt(),
                     b.size.height.fmt());
}

loom::executor::Task<void> scrollbar_hide_after_delay(loom::app::WeakEntity<ScrollbarRenderer> self,
                                                      loom::app::AsyncApp cx) {
  XLOG_DEBUG(kTarget, "visible");
  co_await cx.background_executor().timer(std::chrono::seconds(1));
  // The state only: the thumb goes with the next frame the window draws.
  (void)cx.update([&](loom::app::App& app) {
    // The task holds a weak handle across the wait, so a renderer dropped meanwhile is not kept
    // alive and this step does nothing.
    if (auto renderer = self.upgrade()) {
      app.update_entity(*renderer, [](ScrollbarRenderer& r, loom::app::Context<ScrollbarRenderer>&) {
        r.visibility = ThumbVisibility::Hidden;
      });
    }
  });
}
}  // namespace

const ScrollbarConfig& ScrollbarRenderer::configuration() const {
  if (!config) xstd::panic("Defaultable option value must be present");
  return *config;
}

void ScrollbarRenderer::set_hovered(bool hovered) {
  XLOG_DEBUG(kTarget, "is_hovered={}", hovered);
  // The whole state is replaced: Dragging(12.5) becomes Hover or Ready with grab 0.
  thumb_state = hovered ? ThumbState {ThumbState::Kind::Hover, 0} : ThumbState {};
}

void ScrollbarRenderer::on_mouse_move(loom::geometry::Point<loom::geometry::Pixels> position,
                                      loom::app::Context<ScrollbarRenderer>& cx) {
  auto viewport = configuration().handle.bounds();
  bool contains = viewport.contains_point(position);
  // Skips building the texts when debug logging is off.
  if (xlog::enabled(xlog::Level::Debug)) {
    XLOG_DEBUG(kTarget, "viewport={}", bounds_text(viewport));
    XLOG_DEBUG(kTarget, "position={}", point_text(position));
    XLOG_DEBUG(kTarget, "contains={}", contains);
  }
  // A move outside changes nothing: a thumb already shown still hides when its running task ends.
  if (!contains) return;
  XLOG_DEBUG(kTarget, "set_visible");
  visibility = ThumbVisibility::Shown;
  // Replacing the handle cancels the previous task.
  hide_task = cx.spawn([](loom::app::WeakEntity<ScrollbarRenderer> self, loom::app::AsyncApp async) {
    return scrollbar_hide_after_delay(std::move(self), std::move(async));
  });
}

}  // namespace headless::components::scrollbar::xrenderer
