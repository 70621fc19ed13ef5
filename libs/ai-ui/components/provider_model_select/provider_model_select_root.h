#pragma once
// A whole model picker: the caller's select trigger dressed by
// provider_model_select_trigger (the selected model, or the bare pill),
// in a select popover root at the caller's source location whose content
// is a fresh ProviderModelSelectContent on each opening. The bars open
// it above the trigger, the drawers below.
//
//   row.child(provider_model_select_root(SelectTrigger::make(), {found, provider_id, model_id, models, on_select}, app));

#include <optional>
#include <source_location>

#include "ai-ui/components/provider_model_select/provider_model_select_content.h"
#include "loom/geometry/geometry.h"
#include "quorvel-ui/components/select/select_trigger.h"

namespace ai_ui::components::provider_model_select {

struct ProviderModelPick {
  // What the trigger shows: the current pair found in the model list.
  std::optional<ai::provider::ProviderModel> selected;
  // The current pair as stored, marked in the list when offered.
  std::optional<xstd::SharedString> provider_id;
  std::optional<xstd::SharedString> model_id;
  loom::app::Entity<loom::app::EntityList<ai::provider::ProviderModel>> provider_models;
  ProviderModelSelectHandler on_select;
};

loom::element::AnyElement provider_model_select_root(quorvel_ui::components::select::SelectTrigger trigger, ProviderModelPick pick,
                                                     loom::app::App& app,
                                                     loom::geometry::Corner corner = loom::geometry::Corner::TopLeft,
                                                     std::source_location where = std::source_location::current());

}  // namespace ai_ui::components::provider_model_select
