/*
 * Passes the button kit's fills, a theme and the select elements to the headless trigger recipe,
 * which does the styling. The static styles entry reads the last two from the app's globals, so
 * both must be set before a trigger is dressed.
 */
#include "shadow-ui/components/select/select_trigger.h"

#include "headless/components/select/kit_select_trigger.h"
#include "loom/app/app.h"
#include "loom/text/span.h"
#include "shadow-ui/components/button/button.h"
#include "xstd/panic.h"

namespace shadow_ui::components::select {

using headless::components::button::Button;

void shadow_ui_select_trigger(Button& b, const theme::Theme& t, const headless::components::select::SelectElements& elements) {
  headless::components::select::kit_select_trigger(b, button::shadow_ui_button_fills(), t, elements);
}

SelectTrigger&& SelectTrigger::text(xstd::SharedString text) && {
  // Tested before the move, so a trigger without its base stops here instead of inside child.
  if (!button.base) xstd::panic("default option value must be present");
  return std::move(*this).child(loom::text::span(std::move(text)));
}

void SelectTrigger::styles(Button& trigger, loom::app::App& app) {
  shadow_ui_select_trigger(trigger, app.global<theme::Theme>(), app.global<headless::components::select::SelectElements>());
}

}  // namespace shadow_ui::components::select
