#include "quorvel-ui/components/resizer/resizer_init.h"

#include "headless/components/resizer/resizer_components.h"
#include "xstd/panic.h"

namespace quorvel_ui::components::resizer {

void resizer_init(loom::app::App& app) {
  using headless::components::resizer::ResizerComponents;
  if (!app.has_global<ResizerComponents>()) {
    xstd::panic("no state of type " + std::string(loom::type_name<ResizerComponents>()) + " exists");
  }
  app.update_global<ResizerComponents>([](ResizerComponents& c, loom::app::App&) {
    // NOTE: the handle stays an invisible grab area; the panes' own
    // backgrounds and borders show where they meet.
    c.handle_renderer = std::make_shared<ResizerComponents::HandleRenderer>(
        [](loom::components::Div line, loom::window::Window&, loom::app::App&) { return line; });
  });
}

}  // namespace quorvel_ui::components::resizer
