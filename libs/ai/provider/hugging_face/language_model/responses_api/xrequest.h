#pragma once
// How a thread's context and settings become a Hugging Face Responses
// request: the model id as it is, the whole context as input (the provider
// keeps no earlier response), the sampling settings rescaled as for OpenAI
// and the system prompt as the instructions.
//
//   Request request = responses_request(settings, context);
//   std::string body = serialize_request(request);

#include <span>

#include "ai/provider/hugging_face/language_model/responses_api/request.h"
#include "ai/provider/language_request.h"

namespace ai::provider::hugging_face::language_model::responses_api {

inline constexpr const char* kRequestTarget = "ai::provider::hugging_face::language_model::responses_api::xrequest";

// The streamed request of one reply; building it cannot fail.
Request responses_request(const ThreadSettings& settings, std::span<const ContextMessage> context);

}  // namespace ai::provider::hugging_face::language_model::responses_api
