/*
 * Builds the single entry shown in place of a model list, with the GITHUB_TOKEN hint as its
 * description.
 */
#include "ai/provider/github_copilot/provider.h"

namespace ai::provider::github_copilot {

ModelEntry placeholder_model() {
  LanguageModel model;
  model.id = "github-copilot";
  model.name = "GitHub Copilot Models";
  model.description = xstd::SharedString("Set GITHUB_TOKEN environment variable to retrieve models.");
  return model;
}

}  // namespace ai::provider::github_copilot
