/*
 * Collects a select's button as a headless Button record and has the Theme's kit dress it at
 * layout time. Callers fill the record through the chained builders or the public fields.
 * request_layout then moves the whole trigger into select_trigger_styles, which settles the
 * placeholder, picks the kit and hands back the finished record, so a trigger serves for one
 * layout only.
 */
#include "quorvel-ui/components/select/select_trigger.h"

#include "headless/components/select/select_elements.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/kit.h"
#include "radicle/components/select/select_trigger.h"
#include "shadow-ui/components/select/select_trigger.h"
#include "xstd/panic.h"

namespace quorvel_ui::components::select {

SelectTrigger SelectTrigger::make(std::source_location where) {
  SelectTrigger t;
  t.button = headless::components::button::Button::make(loom::element::ElementId::code_location(where));
  return t;
}

SelectTrigger&& SelectTrigger::child(loom::element::AnyElement element) && {
  (void)inner();
  // Called only for its check: adding a child after the base was taken panics here.
  button.children.push_back(std::move(element));
  return std::move(*this);
}

SelectTrigger&& SelectTrigger::child_text(xstd::SharedString text) && {
  return std::move(*this).child(loom::text::span(std::move(text)));
}

SelectTrigger&& SelectTrigger::set_value_with_flags(std::int64_t tab_index) && {
  button::set_tab_stop(inner(), tab_index);
  return std::move(*this);
}

loom::components::Interactivity& SelectTrigger::inner() {
  if (!button.base) xstd::panic("default option value must be present");
  return *button.base;
}

headless::components::button::Button select_trigger_styles(SelectTrigger trigger, loom::app::App& app) {
  auto b = std::move(trigger.button);
  // This runs before the kit's styling, so the kit gets the placeholder as an ordinary child. With
  // neither children nor a placeholder the list stays empty.
  if (b.children.empty() && trigger.placeholder) b.children.push_back(loom::text::span(*trigger.placeholder));
  const theme::Theme& theme = app.global<theme::Theme>();
  const auto& elements = app.global<headless::components::select::SelectElements>();
  // The theme is looked up at each layout, so a trigger built before a kit switch still gets the
  // new look.
  if (shadow_ui_kit(theme)) {
    shadow_ui::components::select::shadow_ui_select_trigger(b, theme, elements);
  } else {
    radicle::components::select::radicle_select_trigger(b, theme, elements);
  }
  return b;
}

std::pair<loom::element::LayoutId, loom::components::DelegatingElement::RequestLayoutState> SelectTrigger::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  return layout_child(select_trigger_styles(std::move(*this), app).into_element(), window, app);
}

}  // namespace quorvel_ui::components::select
