/*
 * Fills a LanguageModel by hand, with no catalogue row behind it, and returns it as a ModelEntry.
 */
#include "ai/provider/kling_ai/provider.h"

namespace ai::provider::kling_ai {

ModelEntry placeholder_model() {
  LanguageModel model;
  model.id = "kling-ai";
  model.name = "Kling AI Models";
  model.description = xstd::SharedString("Provide your Kling AI API keys in settings to retrieve models.");
  return model;
}

}  // namespace ai::provider::kling_ai
