#pragma once
// The Amazon Bedrock provider record and its placeholder model entry.

#include <optional>
#include <vector>

#include "ai/provider/model_entry.h"
#include "ai/provider/provider_record.h"

namespace ai::provider::amazon_bedrock {

struct AmazonBedrockProvider : ProviderRecord {
  // The built-in catalogue list, filled when the provider is built.
  std::vector<ModelEntry> models;
  // The AWS region of the Bedrock endpoint; not shown in the diagnostic form.
  xstd::SharedString region;
};

// The disabled entry that stands for the provider while it cannot list models:
// id "amazon-bedrock", name "Amazon Bedrock Models", its hint as description.
ModelEntry placeholder_model();

}  // namespace ai::provider::amazon_bedrock
