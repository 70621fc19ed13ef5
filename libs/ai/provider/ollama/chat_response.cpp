/*
 * Describes the answer records to the xjson codec and reads one record through them; text that
 * does not decode comes back as the Result's error.
 */
#include "ai/provider/ollama/chat_response.h"

#include "xjson/record.h"

namespace ai::provider::ollama {

// defaulted() lets a message without a role or content decode with empty strings.
XJSON_RECORD(ChatResponseMessage, "ChatResponseMessage", XJSON_FIELD(role).defaulted(), XJSON_FIELD(content).defaulted(),
             XJSON_FIELD(thinking))

XJSON_RECORD(ChatResponse, "ChatResponse", XJSON_FIELD(model), XJSON_FIELD(created_at), XJSON_FIELD(message),
             XJSON_FIELD(response).debug_hide(), XJSON_FIELD(done), XJSON_FIELD(done_reason), XJSON_FIELD(total_duration), XJSON_FIELD(load_duration),
             XJSON_FIELD(prompt_eval_count), XJSON_FIELD(prompt_eval_duration), XJSON_FIELD(eval_count),
             XJSON_FIELD(eval_duration))

xstd::Result<ChatResponse> read_chat_response(std::string_view text) { return xjson::from_str<ChatResponse>(text); }

}  // namespace ai::provider::ollama
