#pragma once
// The Kling AI provider record and its placeholder model entry.

#include <optional>
#include <vector>

#include "ai/provider/model_entry.h"
#include "ai/provider/provider_record.h"

namespace ai::provider::kling_ai {

struct KlingAIProvider : ProviderRecord {
  // The built-in catalogue list, filled when the provider is built.
  std::vector<ModelEntry> models;
};

// The disabled entry that stands for the provider while it cannot list models:
// id "kling-ai", name "Kling AI Models", its hint as description.
ModelEntry placeholder_model();

}  // namespace ai::provider::kling_ai
