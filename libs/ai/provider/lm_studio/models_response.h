#pragma once
// The LM Studio model list ("/api/v0/models") and its conversion: only
// entries whose object is "model" and whose type is "llm" or "vlm", in the
// server's order, as language models taking and giving text.

#include <cstdint>
#include <string>
#include <vector>

#include "ai/provider/model_entry.h"
#include "xjson/codec.h"

namespace ai::provider::lm_studio {

struct Model {
  std::string id;
  std::string object;
  std::string type;
  std::string publisher;
  std::string arch;
  std::string compatibility_type;
  std::string quantization;
  std::string state;
  std::uint64_t max_context_length { 0 };
};
XJSON_DECLARE_RECORD(Model);

struct ModelsResponse {
  std::vector<Model> data;
};
XJSON_DECLARE_RECORD(ModelsResponse);

std::vector<ModelEntry> lm_studio_models_from_response(ModelsResponse response);

}  // namespace ai::provider::lm_studio
