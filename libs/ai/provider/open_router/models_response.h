#pragma once
// The OpenRouter model list ("/api/v1/models") and its conversion into
// language-model entries: the name after the last colon, trimmed; sorted
// by that name in byte order, equal names in the server's order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai/provider/model_entry.h"
#include "xjson/codec.h"

namespace ai::provider::open_router {

struct ModelArchitecture {
  std::vector<std::string> input_modalities;
};
XJSON_DECLARE_RECORD(ModelArchitecture);

struct Model {
  std::string id;
  std::string name;
  std::uint64_t created { 0 };
  std::string description;
  std::optional<std::uint64_t> context_length;
  std::vector<std::string> supported_parameters;
  std::optional<ModelArchitecture> architecture;
};
XJSON_DECLARE_RECORD(Model);

struct ModelsResponse {
  std::vector<Model> data;
};
XJSON_DECLARE_RECORD(ModelsResponse);

// "Vendor: Model X" gives "Model X"; a name without a colon is only trimmed.
std::string short_model_name(std::string_view name);
std::vector<ModelEntry> open_router_models_from_response(ModelsResponse response);

}  // namespace ai::provider::open_router
