/*
 * Builds the fixed Vercel entry as a LanguageModel, which converts to a ModelEntry on return.
 */
#include "ai/provider/vercel/provider.h"

namespace ai::provider::vercel {

ModelEntry placeholder_model() {
  LanguageModel model;
  model.id = "vercel";
  model.name = "Vercel Models";
  model.description = xstd::SharedString("Provide your Vercel API key in settings to retrieve models.");
  return model;
}

}  // namespace ai::provider::vercel
