/*
 * Defines the special members, the comparison and the JSON description of Response, so that code
 * using the header needs just the declarations.
 */
#include "ai/provider/open_ai/language_model/responses_api/response.h"

#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::responses_api {

Response::Response() = default;
Response::Response(const Response&) = default;
// As noexcept, this lets containers and the events that hold a Response move it without a copy of
// its output list.
Response::Response(Response&&) noexcept = default;
Response& Response::operator=(const Response&) = default;
Response& Response::operator=(Response&&) noexcept = default;
Response::~Response() = default;
// Compares member by member; an empty optional equals another empty one but not a present default
// value.
bool Response::operator==(const Response&) const = default;
// No member has skip_if_none, unlike the optional ones of Request: an empty optional is written as
// null here, not left out.
XJSON_RECORD(Response, "Response",
             XJSON_FIELD(created_at),
             XJSON_FIELD(id),
             XJSON_FIELD(incomplete_details),
             XJSON_FIELD(instructions),
             XJSON_FIELD(max_output_tokens),
             XJSON_FIELD(metadata),
             XJSON_FIELD(model),
             XJSON_FIELD(object),
             XJSON_FIELD(output),
             XJSON_FIELD(parallel_tool_calls),
             XJSON_FIELD(previous_response_id),
             XJSON_FIELD(reasoning),
             XJSON_FIELD(service_tier),
             XJSON_FIELD(status),
             XJSON_FIELD(temperature),
             XJSON_FIELD(text),
             XJSON_FIELD(tool_choice),
             XJSON_FIELD(tools),
             XJSON_FIELD(top_p),
             XJSON_FIELD(truncation),
             XJSON_FIELD(usage),
             XJSON_FIELD(store),
             XJSON_FIELD(user),
             XJSON_FIELD(background),
             XJSON_FIELD(completed_at),
             XJSON_FIELD(max_tool_calls),
             XJSON_FIELD(output_text),
             XJSON_FIELD(error))

}  // namespace ai::provider::open_ai::language_model::responses_api
