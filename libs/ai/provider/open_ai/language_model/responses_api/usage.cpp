/*
 * Lists the JSON fields of the token counts, the error and the early-stop reason. No field is
 * marked skip_if_none, so a written Usage has all five keys even when its counts are zero.
 */
#include "ai/provider/open_ai/language_model/responses_api/usage.h"

#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::responses_api {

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

XJSON_RECORD(ResponseError, "ResponseError",
             XJSON_FIELD(code),
             XJSON_FIELD(message))

XJSON_RECORD(IncompleteDetails, "IncompleteDetails",
             XJSON_FIELD(reason))

}  // namespace ai::provider::open_ai::language_model::responses_api
