#include "ai/provider/anthropic/provider.h"

namespace ai::provider::anthropic {

ModelEntry placeholder_model() {
  LanguageModel model;
  model.id = "anthropic";
  model.name = "Anthropic Models";
  model.description = xstd::SharedString("Provide your Anthropic API key in settings to retrieve models.");
  return model;
}

}  // namespace ai::provider::anthropic
