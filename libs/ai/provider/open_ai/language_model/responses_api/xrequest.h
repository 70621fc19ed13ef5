#pragma once
// How a thread's context and settings become a Responses API request: the
// turns the provider keeps are named by the id of the newest reply stored
// with one, every message after that reply goes out as input (all of them
// when no reply has an id: one from another provider or a failed one), the
// sampling settings are rescaled to the ranges the format takes, and the
// hosted image generation and web search tools are switched on where they
// apply.
//
//   Request request = responses_request(OpenAIModel::Gpt5, settings, context, { .web_search = true });
//   std::string body = serialize_request(request);

#include <optional>
#include <span>
#include <vector>

#include "ai/provider/language_request.h"
#include "ai/provider/open_ai/language_model/responses_api/request.h"

namespace ai::provider::open_ai::language_model::responses_api {

inline constexpr const char* kRequestTarget = "ai::provider::open_ai::language_model::responses_api::xrequest";

// What a thread adds to its settings for an OpenAI request.
struct ResponsesOptions {
  // Adds the web search tool.
  bool web_search { false };
};

// The messages as input, oldest first: a user's as an input message, a
// reply's as its text (content_plain_text). Also the input of the Hugging
// Face dialect, which keeps no earlier response.
std::vector<InputListItem> context_input(std::span<const ContextMessage> context);

// The id of the newest assistant reply that has a stored one (newest
// first, users' messages passed over); an empty id counts as none and is
// passed over too.
std::optional<xstd::SharedString> previous_response_id_of(std::span<const ContextMessage> context);

// The messages the provider does not keep: those after the reply whose id
// previous_response_id_of gives, or all of them when it gives none.
std::span<const ContextMessage> unstored_messages(std::span<const ContextMessage> context);

// The thread's reasoning level as the request's effort (low, medium, high),
// without a summary; none when the thread has none (its model does not
// reason).
std::optional<settings::Reasoning> reasoning_of(const ThreadSettings& thread);

// The eight models that get the image generation tool (exact ids, not their
// dated forms): gpt-5, gpt-5-mini, gpt-5-nano, gpt-4.1, gpt-4.1-mini,
// gpt-4.1-nano, gpt-4o, gpt-4o-mini.
bool generates_images(OpenAIModel model);

// The streamed request of one reply: model, input (the unstored messages),
// instructions (the system prompt), max_output_tokens (output_token_limit_of),
// previous_response_id, stream, temperature (clamped to 0..1, then doubled),
// tools (always written, maybe empty), top_p.
Request responses_request(OpenAIModel model, const ThreadSettings& settings, std::span<const ContextMessage> context,
                          const ResponsesOptions& options = {});

}  // namespace ai::provider::open_ai::language_model::responses_api
