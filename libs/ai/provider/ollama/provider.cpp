/*
 * Builds a fixed language model entry whose description tells the user to run Ollama locally.
 */
#include "ai/provider/ollama/provider.h"

namespace ai::provider::ollama {

ModelEntry placeholder_model() {
  LanguageModel model;
  model.id = "ollama";
  model.name = "Ollama Models";
  model.description = xstd::SharedString("Run your local Ollama to retrieve models.");
  return model;
}

}  // namespace ai::provider::ollama
