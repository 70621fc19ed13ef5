/*
 * Describes the Vercel request to the JSON codec and leaves the writing to the body writer of the
 * OpenAI chat completions API.
 */
#include "ai/provider/vercel/language_model/request.h"

#include "xjson/record.h"

namespace ai::provider::vercel::language_model {

// Unset optional settings are omitted; `stream` is written even when false.
XJSON_RECORD(Request, "Request", XJSON_FIELD(model), XJSON_FIELD(messages), XJSON_FIELD(stream),
             XJSON_FIELD(max_completion_tokens).skip_if_none(), XJSON_FIELD(temperature).skip_if_none(),
             XJSON_FIELD(presence_penalty).skip_if_none(), XJSON_FIELD(frequency_penalty).skip_if_none(),
             XJSON_FIELD(top_p).skip_if_none())

std::string to_json_body(const Request& request) { return open_ai::language_model::chat_completions_api::json_body(request); }

}  // namespace ai::provider::vercel::language_model
