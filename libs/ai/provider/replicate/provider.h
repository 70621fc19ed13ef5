#pragma once
// The Replicate provider record and its placeholder model entry.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/provider/model_entry.h"
#include "ai/provider/provider_record.h"

namespace ai::provider::replicate {

struct ReplicateProvider : ProviderRecord {
  // The built-in catalogue list, filled when the provider is built.
  std::vector<ModelEntry> models;
};

// The disabled entry that stands for the provider while it cannot list models:
// id "replicate", name "Replicate Models", its hint as description.
ModelEntry placeholder_model();

// Where a prediction of `model_id` is created: an id with a colon pins a
// version ("owner/name:version") and goes to "<api_url>/predictions"; any
// other id to "<api_url>/models/<model_id>/predictions".
std::string predictions_url(const ReplicateProvider& provider, std::string_view model_id);

}  // namespace ai::provider::replicate
