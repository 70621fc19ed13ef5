#pragma once
// SelectTrigger: the button of a select showing its current value, drawn
// by the kit the Theme names: a growing label on one line cut with "…",
// the placeholder when it has no children, then the select indicator.
// Pressed, the popover root around it opens the select's list.
//
//   auto t = SelectTrigger::make();
//   t.button.variant = ButtonVariant::Soft;
//   root.trigger = select_root_trigger(std::move(t).child_text(current_name));

#include <cstdint>
#include <optional>
#include <source_location>

#include "headless/components/button/button.h"
#include "loom/components/delegating_element.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::components::select {

class SelectTrigger : public loom::components::DelegatingElement {
 public:
  static constexpr const char* kComponentName = "quorvel_ui::components::select::select_trigger::SelectTrigger";

  static SelectTrigger make(std::source_location where = std::source_location::current());

  headless::components::button::Button button;
  std::optional<xstd::SharedString> placeholder;

  SelectTrigger&& child(loom::element::AnyElement element) &&;
  SelectTrigger&& child_text(xstd::SharedString text) &&;
  SelectTrigger&& set_value_with_flags(std::int64_t tab_index) &&;
  // The element base; stops with "default option value must be present"
  // once it was taken.
  loom::components::Interactivity& inner();
  loom::style::StyleRefinement& style_mut() { return *inner().base_style; }

  std::optional<loom::element::ElementId> id() const { return loom::element::ElementId::name(kComponentName); }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app);
  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }
};

// The record the kit draws: the placeholder in place of missing children,
// then the kit's trigger look.
headless::components::button::Button select_trigger_styles(SelectTrigger trigger, loom::app::App& app);

}  // namespace quorvel_ui::components::select
