#pragma once
// The OpenRouter provider record and its placeholder model entry.

#include <optional>
#include <vector>

#include "ai/provider/model_entry.h"
#include "ai/provider/provider_record.h"

namespace ai::provider::open_router {

struct OpenRouterProvider : ProviderRecord {
  // The list last fetched from the service; empty until the first fetch.
  std::vector<ModelEntry> models;
};

// The disabled entry that stands for the provider while it cannot list models:
// id "open-router", name "Open Router Models", its hint as description.
ModelEntry placeholder_model();

}  // namespace ai::provider::open_router
