/*
 * Builds the placeholder entry for Stability as a LanguageModel, which converts to a ModelEntry on
 * return.
 */
#include "ai/provider/stability/provider.h"

namespace ai::provider::stability {

ModelEntry placeholder_model() {
  LanguageModel model;
  model.id = "stability";
  model.name = "Stability Models";
  model.description = xstd::SharedString("Provide your Stability API key in settings to retrieve models.");
  return model;
}

}  // namespace ai::provider::stability
