/*
 * Maps an error in two levels: the outer record holds the provider's type and message under
 * `error`, beside an optional request_id.
 */
#include "ai/provider/anthropic/language_model/response/response_error.h"

#include "xjson/record.h"

namespace ai::provider::anthropic::language_model::response {

XJSON_RECORD(Error, "Error", XJSON_FIELD(type), XJSON_FIELD(message))
XJSON_RECORD(ResponseError, "ResponseError", XJSON_FIELD(error), XJSON_FIELD(request_id))

}  // namespace ai::provider::anthropic::language_model::response
