/*
 * Maps the header and the final response of a Hugging Face Responses stream from JSON. Response
 * nests the usage and incomplete-details records given before it, and takes its output items from
 * output_item.h.
 */
#include "ai/provider/hugging_face/language_model/responses_api/response.h"

#include "xjson/record.h"

namespace ai::provider::hugging_face::language_model::responses_api {

// Token counts are taken as sent; the total is not worked out from its parts. A usage of
// {"input_tokens":10,"output_tokens":5,"total_tokens":15} gives those three numbers and leaves
// both details records unset, so check them before reading cached_tokens or reasoning_tokens,
// which are optional in turn.
XJSON_RECORD(InputTokensDetails, "InputTokensDetails",
             XJSON_FIELD(cached_tokens))

XJSON_RECORD(OutputTokensDetails, "OutputTokensDetails",
             XJSON_FIELD(reasoning_tokens))

XJSON_RECORD(Usage, "Usage",
             XJSON_FIELD(input_tokens),
             XJSON_FIELD(input_tokens_details),
             XJSON_FIELD(output_tokens),
             XJSON_FIELD(output_tokens_details),
             XJSON_FIELD(total_tokens))

XJSON_RECORD(IncompleteDetails, "IncompleteDetails",
             XJSON_FIELD(reason))

XJSON_RECORD(ResponseCreatedPayload, "ResponseCreatedPayload",
             XJSON_FIELD(id),
             XJSON_FIELD(object),
             XJSON_FIELD(created_at),
             XJSON_FIELD(status),
             XJSON_FIELD(model))

XJSON_RECORD(Response, "Response",
             XJSON_FIELD(id),
             XJSON_FIELD(model),
             XJSON_FIELD(object),
             XJSON_FIELD(created_at),
             XJSON_FIELD(status),
             XJSON_FIELD(error),
             XJSON_FIELD(instructions),
             XJSON_FIELD(max_output_tokens),
             XJSON_FIELD(metadata),
             XJSON_FIELD(tool_choice),
             XJSON_FIELD(tools),
             XJSON_FIELD(temperature),
             XJSON_FIELD(top_p),
             XJSON_FIELD(incomplete_details),
             XJSON_FIELD(usage),
             XJSON_FIELD(output),
             XJSON_FIELD(output_text))

}  // namespace ai::provider::hugging_face::language_model::responses_api
