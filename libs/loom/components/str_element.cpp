/*
 * Lays the text out as a childless box one line height tall, with the width left at the style's
 * default.
 */
#include "loom/components/str_element.h"

#include "loom/window/window.h"

namespace loom::components {

std::pair<element::LayoutId, StrElement::RequestLayoutState> StrElement::request_layout(
    const std::optional<element::GlobalElementId>&, window::Window& window, app::App& app) {
  style::Style style;
  style.size.height = geometry::Length(window.line_height());
  return {window.request_layout(style, {}, app), {}};
}

}  // namespace loom::components
