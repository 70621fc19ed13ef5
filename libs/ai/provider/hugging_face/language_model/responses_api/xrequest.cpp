/*
 * Fills the request record from the thread, borrowing the OpenAI conversions for the input,
 * temperature and reasoning so that both dialects read a thread alike.
 */
#include "ai/provider/hugging_face/language_model/responses_api/xrequest.h"

#include "ai/provider/open_ai/language_model/chat_completions_api/xrequest.h"
#include "ai/provider/open_ai/language_model/responses_api/xrequest.h"

namespace ai::provider::hugging_face::language_model::responses_api {

Request responses_request(const ThreadSettings& settings, std::span<const ContextMessage> context) {
  namespace cc = open_ai::language_model::chat_completions_api;
  Request request;
  request.model = settings.model_id;
  request.input = open_ai_responses::context_input(context);
  // Fixed, because the reply is decoded as server-sent events.
  request.stream = true;
  // Only the temperature passes through a conversion; top_p is handed over as it stands.
  request.temperature = cc::temperature_of(settings);
  request.top_p = settings.top_p;
  request.max_output_tokens = output_token_limit_of(settings);
  request.instructions = settings.system_prompt;
  request.reasoning = open_ai_responses::reasoning_of(settings);
  return request;
}

}  // namespace ai::provider::hugging_face::language_model::responses_api
