/*
 * Makes click handlers that each own a copy of the URL, so they can outlive the element code that
 * built them, and pass it to the platform when they run.
 */
#include "quorvel-ui/components/rich_text/rich_text/xcomponents/open_source.h"

#include <variant>

#include "loom/app/app.h"

namespace quorvel_ui::components::rich_text::rich_text::xcomponents {

loom::components::ClickHandler open_source_on_double_click(xstd::SharedString url) {
  return [url = std::move(url)](const loom::components::ClickEvent& event, loom::window::Window&, loom::app::App& app) {
    const auto* mouse = std::get_if<loom::components::ClickEvent::Mouse>(&event.kind);
    // Keyboard clicks hold no Mouse value and stop here. In a run of quick clicks counted 1, 2, 3
    // only the second opens, so a triple click does not open twice.
    if (!mouse || mouse->up.click_count != 2) return;
    app.platform().open_url(url.view());
  };
}

loom::components::ClickHandler open_source_on_click(xstd::SharedString url) {
  return [url = std::move(url)](const loom::components::ClickEvent&, loom::window::Window&, loom::app::App& app) {
    app.platform().open_url(url.view());
  };
}

}  // namespace quorvel_ui::components::rich_text::rich_text::xcomponents
