/*
 * Fills in a default LanguageModel, whose is_enabled starts false, and lets the return convert it
 * to a ModelEntry.
 */
#include "ai/provider/lm_studio/provider.h"

namespace ai::provider::lm_studio {

ModelEntry placeholder_model() {
  LanguageModel model;
  model.id = "lm-studio";
  model.name = "LM Studio Models";
  model.description = xstd::SharedString("Run your local LM Studio to retrieve models.");
  return model;
}

}  // namespace ai::provider::lm_studio
