/*
 * Decodes and converts the server's model list. The two record descriptions tell the xjson codec
 * which JSON fields fill the structs, and the conversion then walks the decoded records once,
 * taking each kept id into its new entry.
 */
#include "ai/provider/lm_studio/models_response.h"

#include "xjson/record.h"
#include "xstd/string_utf.h"

namespace ai::provider::lm_studio {

XJSON_RECORD(Model, "Model", XJSON_FIELD(id), XJSON_FIELD(object), XJSON_FIELD(type), XJSON_FIELD(publisher),
             XJSON_FIELD(arch), XJSON_FIELD(compatibility_type), XJSON_FIELD(quantization), XJSON_FIELD(state),
             XJSON_FIELD(max_context_length))
XJSON_RECORD(ModelsResponse, "ModelsResponse", XJSON_FIELD(data))

std::vector<ModelEntry> lm_studio_models_from_response(ModelsResponse response) {
  std::vector<ModelEntry> entries;
  for (Model& model : response.data) {
    if (model.object != "model") continue;
    if (model.type != "llm" && model.type != "vlm") continue;
    // A substring match, so an id with a prefix such as "openai/gpt-oss-20b" counts too, while
    // "gpt-oss-120b" does not.
    bool reasoning = model.id.find("gpt-oss-20b") != std::string::npos;
    // Must come before the next line, which moves the id out of the record.
    xstd::SharedString name(xstd::string_utf::clean_name(model.id));
    LanguageModel entry = language_model_new(std::move(model.id), std::move(name));
    entry.input_modalities = {Modality::Text};
    entry.output_modalities = {Modality::Text};
    entry.is_reasoning_supported = reasoning;
    entry.is_enabled = true;
    entries.emplace_back(std::move(entry));
  }
  return entries;
}

}  // namespace ai::provider::lm_studio
