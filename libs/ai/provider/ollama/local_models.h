#pragma once
// The Ollama server's list of local models ("api/tags") and its
// conversion: one language model per local model, id and name both its name
// (the name cleaned for showing: xstd::string_utf::clean_name).

#include <cstdint>
#include <string>
#include <vector>

#include "ai/provider/model_entry.h"
#include "xjson/codec.h"

namespace ai::provider::ollama {

struct LocalModel {
  std::string name;
  std::string modified_at;
  std::uint64_t size { 0 };
};
XJSON_DECLARE_RECORD(LocalModel);

struct ListLocalModelsResponse {
  std::vector<LocalModel> models;
};
XJSON_DECLARE_RECORD(ListLocalModelsResponse);

std::vector<ModelEntry> ollama_models_from_local_models(std::vector<LocalModel> models);

}  // namespace ai::provider::ollama
