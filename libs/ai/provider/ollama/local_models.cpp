/*
 * Converts the server's model list into model entries and ties both list records to their JSON
 * members.
 */
#include "ai/provider/ollama/local_models.h"

#include "xjson/record.h"
#include "xstd/string_utf.h"

namespace ai::provider::ollama {

XJSON_RECORD(LocalModel, "LocalModel", XJSON_FIELD(name), XJSON_FIELD(modified_at), XJSON_FIELD(size))
XJSON_RECORD(ListLocalModelsResponse, "ListLocalModelsResponse", XJSON_FIELD(models))

std::vector<ModelEntry> ollama_models_from_local_models(std::vector<LocalModel> models) {
  std::vector<ModelEntry> entries;
  entries.reserve(models.size());
  for (LocalModel& model : models) {
    // The shown name is made first, because the next line moves model.name away to become the id.
    xstd::SharedString name(xstd::string_utf::clean_name(model.name));
    entries.emplace_back(language_model_new(std::move(model.name), std::move(name)));
  }
  return entries;
}

}  // namespace ai::provider::ollama
