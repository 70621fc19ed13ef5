#pragma once
// Offered models for the picker's tests and benchmark: providers with only
// an id and a display name, and models of each kind with their modalities.

#include <optional>
#include <string>
#include <vector>

#include "ai/provider/provider_model.h"

namespace ai_ui_fixtures {

using ai::provider::Modality;
using ai::provider::ModelEntry;
using ai::provider::Provider;
using ai::provider::ProviderKind;
using ai::provider::ProviderModel;

template <ProviderKind K>
Provider provider(std::string id, std::string name) {
  Provider::Record<K> record;
  record.id = xstd::SharedString(std::move(id));
  record.name = xstd::SharedString(std::move(name));
  return Provider::make<K>(std::move(record));
}

// A language model from text (and images) to `outputs`.
inline ProviderModel language(Provider p, std::string id, std::string name, std::vector<Modality> outputs = {Modality::Text},
                              bool enabled = true, std::optional<std::string> description = std::nullopt) {
  auto m = ai::provider::language_model_new(std::move(id), xstd::SharedString(std::move(name)));
  m.input_modalities = {Modality::Text, Modality::Image};
  m.output_modalities = std::move(outputs);
  m.is_enabled = enabled;
  m.is_reasoning_supported = true;
  if (description) m.description = xstd::SharedString(*description);
  return ProviderModel {ModelEntry(std::move(m)), std::move(p), 0};
}

inline ProviderModel image(Provider p, std::string id, std::string name) {
  ai::provider::ImageModel m;
  m.id = xstd::SharedString(std::move(id));
  m.name = xstd::SharedString(std::move(name));
  m.is_enabled = true;
  m.input_modalities = {Modality::Text};
  m.output_modalities = {Modality::Image};
  return ProviderModel {ModelEntry(std::move(m)), std::move(p), 0};
}

}  // namespace ai_ui_fixtures
