/*
 * Maps the hosted tool definitions onto JSON and controls how they appear in diagnostic output.
 * Settings that are absent are left out, so the service applies its own defaults, while required
 * members are written even at their zero values. The MCP record also routes its authorization and
 * headers through two local helpers that hide the values in the debug form; the JSON form still
 * carries the real ones.
 */
#include "ai/provider/open_ai/language_model/responses_api/hosted_tools.h"

#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::responses_api {

namespace {
// Shows whether a value is set but not its text or length: any set value, even an empty one,
// prints as Some("...").
void debug_secret(xjson::DebugWriter& d, const std::optional<xstd::SharedString>& v) { d.raw(v ? "Some(\"...\")" : "None"); }
// Keeps the header names readable and replaces each value with a fixed mark, so a log tells which
// headers were set.
void debug_headers(xjson::DebugWriter& d, const std::optional<std::map<std::string, xstd::SharedString>>& v) {
  if (!v) {
    d.raw("None");
    return;
  }
  // An empty map prints as Some({}), which stays distinct from None.
  d.raw("Some({");
  bool first = true;
  for (const auto& entry : *v) {
    // The separator goes before every entry but the first, so none trails at the end. Headers A
    // and B come out in the map's sorted order.
    if (!first) d.raw(", ");
    first = false;
    d.text(entry.first);
    // Must stay a constant; writing entry.second here would put header values into diagnostics. A
    // new secret member of McpTool needs a debug_with helper as well.
    d.raw(": \"...\"");
  }
  d.raw("})");
}
}  // namespace

// Both weights are plain members without skip_if_none(), so a weight of 0 is written rather than
// dropped.
XJSON_RECORD(HybridSearch, "HybridSearch",
             XJSON_FIELD(embedding_weight),
             XJSON_FIELD(text_weight))

XJSON_RECORD(RankingOptions, "RankingOptions",
             XJSON_FIELD(ranker).skip_if_none(),
             XJSON_FIELD(score_threshold).skip_if_none(),
             XJSON_FIELD(hybrid_search).skip_if_none())

XJSON_RECORD(FileSearch, "FileSearch",
             XJSON_FIELD(vector_store_ids),
             XJSON_FIELD(filters).skip_if_none(),
             XJSON_FIELD(max_num_results).skip_if_none(),
             XJSON_FIELD(ranking_options).skip_if_none())

XJSON_RECORD(ComputerUse, "ComputerUse",
             XJSON_FIELD(display_height),
             XJSON_FIELD(display_width),
             XJSON_FIELD(environment))

XJSON_RECORD(UserLocation, "UserLocation",
             XJSON_FIELD(type),
             XJSON_FIELD(city).skip_if_none(),
             XJSON_FIELD(country).skip_if_none(),
             XJSON_FIELD(region).skip_if_none(),
             XJSON_FIELD(timezone).skip_if_none())

XJSON_RECORD(WebSearch, "WebSearch",
             XJSON_FIELD(search_context_size).skip_if_none(),
             XJSON_FIELD(user_location).skip_if_none())

XJSON_RECORD(WebSearchNonPreview, "WebSearchNonPreview",
             XJSON_FIELD(filters).skip_if_none(),
             XJSON_FIELD(search_context_size).skip_if_none(),
             XJSON_FIELD(user_location).skip_if_none())

XJSON_RECORD(InputImageMask, "InputImageMask",
             XJSON_FIELD(image_url).skip_if_none(),
             XJSON_FIELD(file_id).skip_if_none())

XJSON_RECORD(ImageGeneration, "ImageGeneration",
             XJSON_FIELD(action).skip_if_none(),
             XJSON_FIELD(background).skip_if_none(),
             XJSON_FIELD(input_fidelity).skip_if_none(),
             XJSON_FIELD(input_image_mask).skip_if_none(),
             XJSON_FIELD(model).skip_if_none(),
             XJSON_FIELD(moderation).skip_if_none(),
             XJSON_FIELD(output_compression).skip_if_none(),
             XJSON_FIELD(output_format).skip_if_none(),
             XJSON_FIELD(partial_images).skip_if_none(),
             XJSON_FIELD(quality).skip_if_none(),
             XJSON_FIELD(size).skip_if_none())

XJSON_RECORD(McpTool, "McpTool",
             XJSON_FIELD(server_label),
             XJSON_FIELD(allowed_tools).skip_if_none(),
             XJSON_FIELD(authorization).debug_with(debug_secret).skip_if_none(),
             XJSON_FIELD(connector_id).skip_if_none(),
             XJSON_FIELD(headers).debug_with(debug_headers).skip_if_none(),
             XJSON_FIELD(require_approval).skip_if_none(),
             XJSON_FIELD(server_description).skip_if_none(),
             XJSON_FIELD(server_url).skip_if_none())

XJSON_RECORD(CodeInterpreterTool, "CodeInterpreterTool",
             XJSON_FIELD(container))

}  // namespace ai::provider::open_ai::language_model::responses_api
