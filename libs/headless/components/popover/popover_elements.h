#pragma once
// PopoverElements: the application global through which a styled kit
// decorates every popover backdrop. One shared, replaceable decorator:
// (backdrop div, window, app) -> div. Headless initialisation installs one
// that returns the div unchanged.

#include <functional>
#include <memory>

#include "loom/components/div.h"

namespace headless::components::popover {

struct PopoverElements {
  using Decorator = std::function<loom::components::Div(loom::components::Div, loom::window::Window&, loom::app::App&)>;
  std::shared_ptr<Decorator> backdrop;

  static PopoverElements unchanged();
};

}  // namespace headless::components::popover
