#pragma once
// The Ollama provider record and its placeholder model entry.

#include <optional>
#include <vector>

#include "ai/provider/model_entry.h"
#include "ai/provider/provider_record.h"

namespace ai::provider::ollama {

struct OllamaProvider : ProviderRecord {
  // The list fetched from the local server; absent until a fetch succeeded.
  std::optional<std::vector<ModelEntry>> models;
};

// The disabled entry that stands for the provider while it cannot list models:
// id "ollama", name "Ollama Models", its hint as description.
ModelEntry placeholder_model();

// The Ollama server address that model-list and chat requests use. It is the
// record's api_url, so the URL the user sets in settings is the one reached.
inline const xstd::SharedString& server_url(const OllamaProvider& provider) { return provider.api_url; }

}  // namespace ai::provider::ollama
