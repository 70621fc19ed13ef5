/*
 * Turns the parsed OpenRouter model list into sorted entries. Each name is shortened, cleaned and
 * stored with its model id, and the sort then runs on the finished names, so a vendor prefix has
 * no effect on the order.
 */
#include "ai/provider/open_router/models_response.h"

#include <algorithm>

#include "xjson/record.h"
#include "xstd/string_utf.h"

namespace ai::provider::open_router {

XJSON_RECORD(ModelArchitecture, "ModelArchitecture", XJSON_FIELD(input_modalities).defaulted())
XJSON_RECORD(Model, "Model", XJSON_FIELD(id), XJSON_FIELD(name), XJSON_FIELD(created), XJSON_FIELD(description),
             XJSON_FIELD(context_length), XJSON_FIELD(supported_parameters).defaulted(), XJSON_FIELD(architecture))
XJSON_RECORD(ModelsResponse, "ModelsResponse", XJSON_FIELD(data))

namespace {
// Compares plain characters instead of calling std::isspace, which depends on the locale and is
// undefined for negative char values such as UTF-8 bytes can give.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

std::string short_model_name(std::string_view name) {
  // The last colon counts: "A: B: C" gives "C", and "Vendor:" gives an empty name.
  if (auto colon = name.rfind(':'); colon != std::string_view::npos) name = name.substr(colon + 1);
  while (!name.empty() && is_blank(name.front())) name.remove_prefix(1);
  while (!name.empty() && is_blank(name.back())) name.remove_suffix(1);
  return std::string(name);
}

// The response is taken by value so that the ids can be moved out of it.
std::vector<ModelEntry> open_router_models_from_response(ModelsResponse response) {
  std::vector<ModelEntry> entries;
  entries.reserve(response.data.size());
  for (Model& model : response.data) {
    entries.emplace_back(
        language_model_new(std::move(model.id), xstd::SharedString(xstd::string_utf::clean_name(short_model_name(model.name)))));
  }
  // NOTE: byte order, as std::string_view compares; a prefix sorts first.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ModelEntry& a, const ModelEntry& b) { return a.name().view() < b.name().view(); });
  return entries;
}

}  // namespace ai::provider::open_router
