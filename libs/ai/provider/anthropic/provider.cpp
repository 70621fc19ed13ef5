#include "ai/provider/anthropic/provider.h"

#include <array>

namespace ai::provider::anthropic {

ModelEntry placeholder_model() {
  LanguageModel model;
  model.id = "anthropic";
  model.name = "Anthropic Models";
  model.description = xstd::SharedString("Provide your Anthropic API key in settings to retrieve models.");
  return model;
}

bool is_claude_4_5_plus_model(std::string_view model_id) {
  constexpr std::array<std::string_view, 5> kFamilies = {
      "claude-opus-4-6", "claude-sonnet-4-6", "claude-opus-4-5", "claude-sonnet-4-5", "claude-haiku-4-5",
  };
  for (auto family : kFamilies) {
    // A match anywhere counts, so a prefixed id passes too; "claude-opus-4-1" matches none.
    if (model_id.find(family) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace ai::provider::anthropic
