// The autoscroll step: a drag asks, once, that the caret's neighbourhood
// (three lines above and below) be scrolled into view.

#include "headless/components/rich_text/rich_text/xrenderer.h"
#include "xlog/xlog.h"

namespace headless::components::rich_text::rich_text {

namespace {
constexpr std::string_view kAutoscrollTarget = "headless::components::rich_text::rich_text::xrenderer::autoscroll";
}

void RichTextRenderer::autoscroll(const RichTextLayout& layout, loom::window::Window& window) {
  const std::optional<std::size_t> ix = std::exchange(autoscroll_utf8_ix, std::nullopt);
  if (!ix) return;
  XLOG_DEBUG(kAutoscrollTarget, "autoscroll_utf8_ix={}", *ix);
  auto position = layout.position_for_rich_text_utf8_ix(*ix);
  if (!position) return;
  using loom::geometry::Pixels;
  const float x = position->position.x.value, y = position->position.y.value, h = position->height;
  const loom::geometry::Bounds<Pixels> bounds {{Pixels(x - 1), Pixels(y - 3 * h)}, {Pixels(2), Pixels(6 * h)}};
  XLOG_DEBUG(kAutoscrollTarget, "bounds=({}, {}, {}, {})", x - 1, y - 3 * h, 2, 6 * h);
  window.request_autoscroll(bounds);
}

}  // namespace headless::components::rich_text::rich_text
