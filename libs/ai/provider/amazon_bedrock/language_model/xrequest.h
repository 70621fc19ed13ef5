#pragma once
// Building the Converse request of one chat thread and its HTTP request:
// POST to the API base URL, "/model/", the percent-encoded model id, "/" and
// "converse-stream", with a bearer key.
//
//   ThreadRequest thread { .model_id = "anthropic.claude-3-haiku-20240307-v1:0", .messages = {...} };
//   auto request = build_request(thread);   // maxTokens 4096
//   auto http = TRY(converse_http_request(request, provider.api_url(), provider.api_key()));
//   // POST <api_url>/model/anthropic.claude-3-haiku-20240307-v1%3A0/converse-stream

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/message_content.h"
#include "ai/provider/amazon_bedrock/language_model/request.h"
#include "http-client/request.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai::provider::amazon_bedrock::language_model {

// One message of the thread's context.
struct ThreadMessage {
  ConversationRole role { ConversationRole::User };
  ai::Content content {};
};

// What the thread gives the request.
struct ThreadRequest {
  xstd::SharedString model_id {};
  std::vector<ThreadMessage> messages {};
  std::optional<xstd::SharedString> system_prompt {};
  std::optional<std::int64_t> output_token_limit {};
  std::optional<double> temperature {};
  std::optional<double> top_p {};
};

// Keeps ASCII letters, digits, '-', '.', '_' and '~'; every other byte of the
// UTF-8 text becomes '%' and two upper-case hexadecimal digits.
std::string encode_path_segment(std::string_view text);

// The model's default output limit (4096 for an id not in the table).
std::int64_t default_max_tokens(std::string_view model_id);

// A plain text as one text block; a list of parts as one text block per text
// part, in order. Every other part, images included, is left out.
std::vector<ContentBlock> content_blocks(const ai::Content& content);

// The request of a thread: every message with blocks left (in order), the
// system prompt, maxTokens (the default, or the thread's limit when that is
// not larger), temperature and topP clamped to 0..1; stream on.
Request build_request(const ThreadRequest& thread);

// `api_url`, "/model/", the encoded model id, "/" and the operation.
std::string converse_url(std::string_view api_url, const Request& request);

// The POST request with its three headers and the serialised body. Without a
// key it fails with "provide your Amazon Bedrock API key in the settings to
// continue" and nothing is built.
xstd::Result<http_client::Request> converse_http_request(const Request& request, std::string_view api_url,
                                                         const std::optional<xstd::SharedString>& api_key);

}  // namespace ai::provider::amazon_bedrock::language_model
