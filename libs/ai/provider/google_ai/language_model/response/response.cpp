/*
 * Reads the JSON text of one reply chunk into a Response, handing a failed read back as the error
 * of the Result.
 */
#include "ai/provider/google_ai/language_model/response/response.h"

#include "xjson/record.h"

namespace ai::provider::google_ai::language_model::response {

// Only camel-case keys need a rename.
XJSON_RECORD(Response, "Response", XJSON_FIELD(candidates), XJSON_FIELD(prompt_feedback).rename("promptFeedback"),
             XJSON_FIELD(usage_metadata).rename("usageMetadata"))

xstd::Result<Response> deserialize_response(std::string_view text) { return xjson::from_str<Response>(text); }

}  // namespace ai::provider::google_ai::language_model::response
