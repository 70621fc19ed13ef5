#pragma once
// The theme's tooltip container builder: given an unstyled div, the window
// and the application, it gives the styled box a tooltip's content goes
// into. Each styled kit sets its own; the theme itself names the UI
// framework's types only by declaration.

#include <functional>
#include <memory>

namespace loom::components {
class Div;
}
namespace loom::window {
class Window;
}
namespace loom::app {
class App;
}

namespace theme {

using TooltipContainerBuilder =
    std::function<loom::components::Div(loom::components::Div, loom::window::Window&, loom::app::App&)>;

}  // namespace theme
