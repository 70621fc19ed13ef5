#pragma once
// The "Shadow UI" select trigger: a kit button with only its resting and
// focus looks (no hover or press colour), its label children in a growing
// single-line box cut with "…", then the trigger icon of the SelectElements
// global when it has one.
//
//   auto t = shadow_ui::components::select::SelectTrigger::make(ElementId::name("scheme"));
//   parent.child(std::move(t).text("macOS Classic Light").into_element());

#include "headless/components/button/button.h"
#include "headless/components/button/kit_button.h"
#include "headless/components/select/select_elements.h"
#include "theme/theme.h"
#include "xstd/shared_string.h"

namespace shadow_ui::components::select {

class SelectTrigger : public headless::components::button::KitButton<SelectTrigger> {
 public:
  static constexpr const char* kComponentName = "shadow_ui::components::select::select_trigger::select_trigger::SelectTrigger";
  // shadow_ui_select_trigger with the Theme and the SelectElements global.
  static void styles(headless::components::button::Button& trigger, loom::app::App& app);
  // A text span as the next label child.
  SelectTrigger&& text(xstd::SharedString text) &&;
};

// The base and focus lists, the label box and the icon; the trigger's
// element base must be present ("default option value must be present").
void shadow_ui_select_trigger(headless::components::button::Button& trigger, const theme::Theme& theme,
                              const headless::components::select::SelectElements& elements);

}  // namespace shadow_ui::components::select
