/*
 * Builds one language entry whose description asks for an API key and whose id names no
 * repository.
 */
#include "ai/provider/hugging_face/provider.h"

namespace ai::provider::hugging_face {

ModelEntry placeholder_model() {
  LanguageModel model;
  model.id = "hugging-face";
  model.name = "Hugging Face Models";
  model.description = xstd::SharedString("Provide your Hugging Face API key in settings to retrieve models.");
  return model;
}

}  // namespace ai::provider::hugging_face
