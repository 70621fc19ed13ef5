/*
 * Builds one fixed model entry whose description asks for an API key; nothing is fetched.
 */
#include "ai/provider/x_ai/provider.h"

namespace ai::provider::x_ai {

ModelEntry placeholder_model() {
  LanguageModel model;
  model.id = "x-ai";
  model.name = "xAI Models";
  model.description = xstd::SharedString("Provide your xAI API key in settings to retrieve models.");
  return model;
}

}  // namespace ai::provider::x_ai
