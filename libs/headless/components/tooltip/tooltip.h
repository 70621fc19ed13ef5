#pragma once
// Tooltip: the view the framework shows when a hovered element asks for a
// tooltip. It holds only what to show (a content builder); the box comes
// from the theme's tooltip container builder, over the component library's
// base look, `tooltip_container_style`.
//
//   div.tooltip(tooltip::text_tooltip_builder("Close"));

#include <functional>
#include <memory>
#include <vector>

#include "loom/components/any_view.h"
#include "loom/components/div.h"
#include "loom/tooltip/active_tooltip.h"
#include "xstd/shared_string.h"

namespace headless::components::tooltip {

using ContentBuilder =
    std::shared_ptr<const std::function<std::vector<loom::element::AnyElement>(loom::window::Window&, loom::app::App&)>>;

class Tooltip {
 public:
  ContentBuilder content;

  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

// The base look of a tooltip box: white, flex, 0.75 rem margin, the medium
// shadow, children spread apart, 0.125 rem × 0.5 rem padding, 0.875 rem
// text that does not wrap.
loom::components::Div tooltip_container_style(loom::components::Div div);

// A new Tooltip entity showing the text, as a view.
loom::components::AnyView text_tooltip(xstd::SharedString text, loom::app::App& app);
loom::components::AnyView builder_tooltip(ContentBuilder content, loom::app::App& app);
// A tooltip builder for an element: a new text tooltip each time it is asked.
loom::tooltip::TooltipBuilder text_tooltip_builder(xstd::SharedString text);
// The "Close" tooltip of close buttons.
loom::tooltip::TooltipBuilder close_tooltip();

}  // namespace headless::components::tooltip
