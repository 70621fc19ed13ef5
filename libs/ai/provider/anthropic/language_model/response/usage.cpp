#include "ai/provider/anthropic/language_model/response/usage.h"

#include "xjson/record.h"

namespace ai::provider::anthropic::language_model::response {

XJSON_RECORD(UsageIteration, "UsageIteration", XJSON_FIELD(type), XJSON_FIELD(input_tokens),
             XJSON_FIELD(output_tokens))

// Defaulted as well as optional: in the array form a missing trailing count is none too.
XJSON_RECORD(Usage, "Usage", XJSON_FIELD(input_tokens).defaulted(), XJSON_FIELD(output_tokens).defaulted(),
             XJSON_FIELD(cache_creation_input_tokens).defaulted(), XJSON_FIELD(cache_read_input_tokens).defaulted(),
             XJSON_FIELD(iterations).defaulted())

}  // namespace ai::provider::anthropic::language_model::response
