#pragma once
// Vercel's chat-completions body: the chat messages (the system prompt
// first) and sampling settings, without reasoning effort or any tool member.
// Written like GenericRequest.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai/provider/open_ai/language_model/chat_completions_api/request.h"
#include "xjson/codec.h"

namespace ai::provider::vercel::language_model {

struct Request {
  // "v0-1.5-md" or "v0-1.5-lg".
  xstd::SharedString model;
  std::vector<open_ai::language_model::chat_completions_api::Message> messages;
  bool stream { false };
  std::optional<std::int64_t> max_completion_tokens;
  std::optional<double> temperature;
  std::optional<double> presence_penalty;
  std::optional<double> frequency_penalty;
  std::optional<double> top_p;
  bool operator==(const Request&) const = default;
};
XJSON_DECLARE_RECORD(Request);

std::string to_json_body(const Request& request);

}  // namespace ai::provider::vercel::language_model
