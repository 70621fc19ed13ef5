#pragma once
// The model picker's trigger: a select trigger of a fixed 14 rem with the
// chosen model's provider icon and name on one line, cut with "…", in the
// soft Primary look with full corners, and the tooltip "Select model".
// Without a choice it is the bare pill; its tooltip says "Select model".
//
//   auto trigger = SelectTrigger::make();
//   trigger = provider_model_select_trigger::render(std::move(trigger), found ? &*found : nullptr, app);
//   root.trigger = select_root_trigger<SearchSelectContent>(std::move(trigger));

#include "ai/provider/provider_model.h"
#include "loom/tooltip/active_tooltip.h"
#include "quorvel-ui/components/select/select_trigger.h"

namespace ai_ui::components::provider_model_select {

inline constexpr const char* kSelectModelText = "Select model";

namespace provider_model_select_trigger {

quorvel_ui::components::select::SelectTrigger render(quorvel_ui::components::select::SelectTrigger trigger,
                                                     const ai::provider::ProviderModel* selected, loom::app::App& app);

}  // namespace provider_model_select_trigger

// The text tooltip "Select model" in the application's tooltip look.
loom::tooltip::TooltipBuilder select_model_tooltip();

}  // namespace ai_ui::components::provider_model_select
