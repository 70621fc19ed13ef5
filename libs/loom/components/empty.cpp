/*
 * Asks the window for one layout node with display none and no children, then hands back an empty
 * state.
 */
#include "loom/components/empty.h"

namespace loom::components {

std::pair<element::LayoutId, Empty::RequestLayoutState> Empty::request_layout(
    const std::optional<element::GlobalElementId>&, window::Window& window, app::App& app) {
  style::Style style;
  style.display = style::Display::None;
  return {window.request_layout(style, {}, app), {}};
}

}  // namespace loom::components
