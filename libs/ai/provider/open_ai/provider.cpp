#include "ai/provider/open_ai/provider.h"

namespace ai::provider::open_ai {

ModelEntry placeholder_model() {
  LanguageModel model;
  model.id = "open-ai";
  model.name = "OpenAI Models";
  model.description = xstd::SharedString("Provide your OpenAI API key in settings to retrieve models.");
  return model;
}

}  // namespace ai::provider::open_ai
