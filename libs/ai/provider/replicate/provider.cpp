/*
 * Builds the Replicate placeholder entry and the URL for creating a prediction.
 */
#include "ai/provider/replicate/provider.h"

namespace ai::provider::replicate {

ModelEntry placeholder_model() {
  LanguageModel model;
  model.id = "replicate";
  model.name = "Replicate Models";
  model.description = xstd::SharedString("Provide your Replicate API token in settings to retrieve models.");
  return model;
}

std::string predictions_url(const ReplicateProvider& provider, std::string_view model_id) {
  // The base is used as it stands, with no slash trimmed, so it should come without one at its
  // end.
  std::string url(provider.api_url.view());
  if (model_id.find(':') != std::string_view::npos) return url + "/predictions";
  url += "/models/";
  url += model_id;
  url += "/predictions";
  return url;
}

}  // namespace ai::provider::replicate
