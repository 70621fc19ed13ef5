#pragma once
// xcompute_provider_models: rebuilds the offered-model list from every
// provider's current models, in provider order. A provider that needs a key
// and has none offers its models as unavailable, described by the notice
// "Provide your <name> API key in settings to continue"; a placeholder entry
// (a provider that cannot list models yet) is unavailable; every other
// entry is available. Runs on the main thread after a provider changed.

#include "ai/provider/provider.h"
#include "ai/provider/provider_model.h"
#include "loom/app/entity_list.h"

namespace quorvel_ai_chat::app::app_state {

inline constexpr std::string_view kComputeProviderModelsTarget = "ai::xcompute_provider_models";

// The offered models of one provider, availability decided.
std::vector<ai::provider::ProviderModel> provider_models_of(const ai::provider::Provider& provider);

void xcompute_provider_models(loom::app::App& app,
                              const loom::app::Entity<loom::app::EntityList<ai::provider::Provider>>& providers,
                              const loom::app::Entity<loom::app::EntityList<ai::provider::ProviderModel>>& provider_models);

}  // namespace quorvel_ai_chat::app::app_state
