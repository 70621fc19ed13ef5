#include "ai/provider/open_ai/language_model/responses_api/hosted_tools.h"

#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::responses_api {

namespace {
void debug_secret(xjson::DebugWriter& d, const std::optional<xstd::SharedString>& v) { d.raw(v ? "Some(\"...\")" : "None"); }
void debug_headers(xjson::DebugWriter& d, const std::optional<std::map<std::string, xstd::SharedString>>& v) {
  if (!v) {
    d.raw("None");
    return;
  }
  d.raw("Some({");
  bool first = true;
  for (const auto& entry : *v) {
    if (!first) d.raw(", ");
    first = false;
    d.text(entry.first);
    d.raw(": \"...\"");
  }
  d.raw("})");
}
}  // namespace

XJSON_RECORD(HybridSearch, "HybridSearch",
             XJSON_FIELD(embedding_weight),
             XJSON_FIELD(text_weight))

XJSON_RECORD(RankingOptions, "RankingOptions",
             XJSON_FIELD(ranker),
             XJSON_FIELD(score_threshold),
             XJSON_FIELD(hybrid_search))

XJSON_RECORD(FileSearch, "FileSearch",
             XJSON_FIELD(vector_store_ids),
             XJSON_FIELD(filters),
             XJSON_FIELD(max_num_results),
             XJSON_FIELD(ranking_options))

XJSON_RECORD(ComputerUse, "ComputerUse",
             XJSON_FIELD(display_height),
             XJSON_FIELD(display_width),
             XJSON_FIELD(environment))

XJSON_RECORD(UserLocation, "UserLocation",
             XJSON_FIELD(type),
             XJSON_FIELD(city),
             XJSON_FIELD(country),
             XJSON_FIELD(region),
             XJSON_FIELD(timezone))

XJSON_RECORD(WebSearch, "WebSearch",
             XJSON_FIELD(search_context_size),
             XJSON_FIELD(user_location))

XJSON_RECORD(WebSearchNonPreview, "WebSearchNonPreview",
             XJSON_FIELD(filters),
             XJSON_FIELD(search_context_size),
             XJSON_FIELD(user_location))

XJSON_RECORD(InputImageMask, "InputImageMask",
             XJSON_FIELD(image_url),
             XJSON_FIELD(file_id))

XJSON_RECORD(ImageGeneration, "ImageGeneration",
             XJSON_FIELD(action),
             XJSON_FIELD(background),
             XJSON_FIELD(input_fidelity),
             XJSON_FIELD(input_image_mask),
             XJSON_FIELD(model),
             XJSON_FIELD(moderation),
             XJSON_FIELD(output_compression),
             XJSON_FIELD(output_format),
             XJSON_FIELD(partial_images),
             XJSON_FIELD(quality),
             XJSON_FIELD(size))

XJSON_RECORD(McpTool, "McpTool",
             XJSON_FIELD(server_label),
             XJSON_FIELD(allowed_tools),
             XJSON_FIELD(authorization).debug_with(debug_secret),
             XJSON_FIELD(connector_id),
             XJSON_FIELD(headers).debug_with(debug_headers),
             XJSON_FIELD(require_approval),
             XJSON_FIELD(server_description),
             XJSON_FIELD(server_url))

XJSON_RECORD(CodeInterpreterTool, "CodeInterpreterTool",
             XJSON_FIELD(container))

}  // namespace ai::provider::open_ai::language_model::responses_api
