#pragma once
// The LM Studio provider record and its placeholder model entry.

#include <optional>
#include <vector>

#include "ai/provider/model_entry.h"
#include "ai/provider/provider_record.h"

namespace ai::provider::lm_studio {

struct LMStudioProvider : ProviderRecord {
  // The list fetched from the local server; absent until a fetch succeeded.
  std::optional<std::vector<ModelEntry>> models;
};

// The disabled entry that stands for the provider while it cannot list models:
// id "lm-studio", name "LM Studio Models", its hint as description.
ModelEntry placeholder_model();

}  // namespace ai::provider::lm_studio
