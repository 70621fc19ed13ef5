#include "ai/provider/replicate/provider.h"

namespace ai::provider::replicate {

ModelEntry placeholder_model() {
  LanguageModel model;
  model.id = "replicate";
  model.name = "Replicate Models";
  model.description = xstd::SharedString("Provide your Replicate API token in settings to retrieve models.");
  return model;
}

}  // namespace ai::provider::replicate
