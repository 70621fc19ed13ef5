/*
 * Flattens the models of all providers into one list and marks each as available or not. The list
 * is computed in full first and then replaces the old one in a single step.
 */
#include "app/app_state/xcompute_provider_models.h"

#include "xlog/xlog.h"

namespace quorvel_ai_chat::app::app_state {

using ai::provider::Provider;
using ai::provider::ProviderKind;
using ai::provider::ProviderModel;

namespace {

bool needs_key(ProviderKind kind) { return kind != ProviderKind::LMStudio && kind != ProviderKind::Ollama; }

// Compares with the placeholders of every kind, not just the provider's own.
bool is_placeholder(const ai::provider::ModelEntry& entry) {
  for (ProviderKind kind : ai::provider::all_provider_kinds())
    if (ai::provider::placeholder_entry(kind).id() == entry.id()) return true;
  return false;
}

}  // namespace

std::vector<ProviderModel> provider_models_of(const Provider& provider) {
  std::vector<ai::provider::ModelEntry> entries = provider.models();
  XLOG_DEBUG(kComputeProviderModelsTarget, "provider.name={}, models.len={}", provider.name().view(), entries.size());
  std::vector<ProviderModel> out;
  out.reserve(entries.size());
  for (auto& entry : entries) {
    ProviderModel model {std::move(entry), provider};
    // The missing key is tested first, so a placeholder of a keyless provider also gets the key
    // notice. With a key, a placeholder is only disabled and keeps its description.
    if (needs_key(provider.kind()) && !provider.api_key()) {
      model.model.set_enabled(false);
      model.model.set_description(ai::provider::provide_api_key_message(provider.name().view()));
    } else if (is_placeholder(model.model)) {
      model.model.set_enabled(false);
    } else {
      model.model.set_enabled(true);
    }
    out.push_back(std::move(model));
  }
  return out;
}

void xcompute_provider_models(loom::app::App& app, const loom::app::Entity<loom::app::EntityList<Provider>>& providers,
                              const loom::app::Entity<loom::app::EntityList<ProviderModel>>& provider_models) {
  std::vector<ProviderModel> result;
  for (const Provider* provider : loom::app::read_entity_list(app, providers)) {
    auto models = provider_models_of(*provider);
    for (auto& model : models) result.push_back(std::move(model));
  }
  // Comes after the loop because the provider pointers read there must not be used once the
  // application changes.
  loom::app::rebuild_entity_list(app, provider_models, std::move(result));
}

}  // namespace quorvel_ai_chat::app::app_state
