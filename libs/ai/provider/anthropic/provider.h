#pragma once
// The Anthropic provider record and its placeholder model entry.

#include <optional>
#include <string_view>
#include <vector>

#include "ai/provider/model_entry.h"
#include "ai/provider/provider_record.h"

namespace ai::provider::anthropic {

struct AnthropicProvider : ProviderRecord {
  // The built-in catalogue list, filled when the provider is built.
  std::vector<ModelEntry> models;
};

// The disabled entry that stands for the provider while it cannot list models:
// id "anthropic", name "Anthropic Models", its hint as description.
ModelEntry placeholder_model();

// True for the model families that take adaptive thinking: ids containing
// "claude-opus-4-6", "claude-sonnet-4-6", "claude-opus-4-5", "claude-sonnet-4-5"
// or "claude-haiku-4-5" anywhere (so dated ids match too).
bool is_claude_4_5_plus_model(std::string_view model_id);

}  // namespace ai::provider::anthropic
