/*
 * Builds the single entry shown in place of a model list, a LanguageModel that becomes a
 * ModelEntry on return.
 */
#include "ai/provider/deep_seek/provider.h"

namespace ai::provider::deep_seek {

ModelEntry placeholder_model() {
  LanguageModel model;
  model.id = "deep-seek";
  model.name = "DeepSeek Models";
  model.description = xstd::SharedString("Provide your DeepSeek API key in settings to retrieve models.");
  return model;
}

}  // namespace ai::provider::deep_seek
