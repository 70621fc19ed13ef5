#pragma once
// The GitHub Copilot provider record and its placeholder model entry.

#include <optional>
#include <vector>

#include "ai/provider/model_entry.h"
#include "ai/provider/provider_record.h"

namespace ai::provider::github_copilot {

struct GithubCopilotProvider : ProviderRecord {
  // The built-in catalogue list, filled when the provider is built.
  std::vector<ModelEntry> models;
};

// The disabled entry that stands for the provider while it cannot list models:
// id "github-copilot", name "GitHub Copilot Models", its hint as description.
ModelEntry placeholder_model();

}  // namespace ai::provider::github_copilot
