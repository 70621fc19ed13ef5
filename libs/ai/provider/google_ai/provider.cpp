/*
 * Builds a model entry whose description asks for an API key; fields not set here keep
 * LanguageModel's defaults.
 */
#include "ai/provider/google_ai/provider.h"

namespace ai::provider::google_ai {

ModelEntry placeholder_model() {
  LanguageModel model;
  model.id = "google-ai";
  model.name = "GoogleAI Models";
  model.description = xstd::SharedString("Provide your GoogleAI API key in settings to retrieve models.");
  return model;
}

}  // namespace ai::provider::google_ai
