/*
 * Builds the fixed OpenRouter entry, a language model whose description asks the user for an API
 * key.
 */
#include "ai/provider/open_router/provider.h"

namespace ai::provider::open_router {

ModelEntry placeholder_model() {
  LanguageModel model;
  model.id = "open-router";
  model.name = "Open Router Models";
  model.description = xstd::SharedString("Provide your OpenRouter API key in settings to retrieve models.");
  return model;
}

}  // namespace ai::provider::open_router
