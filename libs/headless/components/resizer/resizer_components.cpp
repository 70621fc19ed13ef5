/*
 * Builds the fallback renderer for the handle line: it ignores the window and the application and
 * only passes the line box through black_background_step.
 */
#include "headless/components/resizer/resizer_components.h"

#include "headless/style_steps.h"

namespace headless::components::resizer::resizer_components::resizer_components {

ResizerComponents ResizerComponents::headless_default() {
  return {std::make_shared<HandleRenderer>([](loom::components::Div line, loom::window::Window&, loom::app::App&) {
    return black_background_step(std::move(line));
  })};
}

}  // namespace headless::components::resizer::resizer_components::resizer_components
