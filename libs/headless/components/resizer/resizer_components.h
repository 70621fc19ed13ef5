#pragma once
// ResizerComponents: the application global with the shared renderer of
// the resizer panes' handle line: (line box, window, app) -> styled box. A
// pane's own handle renderer wins over it. Headless initialisation installs
// the default (an opaque black line); the application replaces it with its
// themed one at start-up.

#include <functional>
#include <memory>

#include "loom/components/div.h"

// NOTE: the nested namespaces give the global the type path that the
// missing-global stop names.
namespace headless::components::resizer::resizer_components::resizer_components {

struct ResizerComponents {
  using HandleRenderer =
      std::function<loom::components::Div(loom::components::Div, loom::window::Window&, loom::app::App&)>;
  std::shared_ptr<HandleRenderer> handle_renderer;

  static ResizerComponents headless_default();
};

}  // namespace headless::components::resizer::resizer_components::resizer_components

namespace headless::components::resizer {
using resizer_components::resizer_components::ResizerComponents;
}
