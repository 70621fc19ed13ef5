/*
 * Supplies the default backdrop decorator, which hands the div back as it came, never a null
 * pointer.
 */
#include "headless/components/popover/popover_elements.h"

namespace headless::components::popover {

PopoverElements PopoverElements::unchanged() {
  return {std::make_shared<Decorator>(
      [](loom::components::Div div, loom::window::Window&, loom::app::App&) { return div; })};
}

}  // namespace headless::components::popover
