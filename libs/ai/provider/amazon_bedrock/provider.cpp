/*
 * Builds a fixed model entry from a LanguageModel, its description telling the user to enter an
 * API key.
 */
#include "ai/provider/amazon_bedrock/provider.h"

namespace ai::provider::amazon_bedrock {

ModelEntry placeholder_model() {
  LanguageModel model;
  model.id = "amazon-bedrock";
  model.name = "Amazon Bedrock Models";
  model.description = xstd::SharedString("Provide your Amazon Bedrock API key in settings to retrieve models.");
  return model;
}

}  // namespace ai::provider::amazon_bedrock
