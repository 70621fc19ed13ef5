#pragma once
// The Converse request of one chat thread and its HTTP request: POST to
// the API base URL, "/model/", the percent-encoded model id, "/" and
// "converse-stream", with a bearer key; a 2xx answer is streamed by the
// Bedrock decoder.
//
//   auto started = co_await request_bedrock_stream(provider, settings, context);
//   auto stream = CO_TRY(std::move(started));
//   // POST <api_url>/model/anthropic.claude-3-haiku-20240307-v1%3A0/converse-stream
//
// Runs on the asynchronous runtime, on a copy of the provider.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai/message_content.h"
#include "ai/provider/amazon_bedrock/language_model/request.h"
#include "ai/provider/language_request.h"
#include "ai/provider/provider.h"
#include "ai/provider/xresponse/provider_event_stream.h"
#include "http-client/request.h"
#include "scheduler/task.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai::provider::amazon_bedrock::language_model {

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
Request build_request(const ThreadSettings& settings, std::span<const ContextMessage> context);

// `api_url`, "/model/", the encoded model id, "/" and the operation.
std::string converse_url(std::string_view api_url, const Request& request);

// The POST request with its three headers and the serialised body. Without a
// key it fails with "provide your Amazon Bedrock API key in the settings to
// continue" and nothing is built.
xstd::Result<http_client::Request> converse_http_request(const Request& request, std::string_view api_url,
                                                         const std::optional<xstd::SharedString>& api_key);

// Builds and sends the request through the provider's HTTP client. A 2xx
// answer becomes the Bedrock stream; any other status fails with "API
// Error: " and the provider's message (or the status text). A provider other
// than Amazon Bedrock fails before anything is built.
scheduler::Task<xstd::Result<std::unique_ptr<xresponse::ProviderEventStream>>> request_bedrock_stream(
    Provider provider, ThreadSettings settings, std::vector<ContextMessage> context);

}  // namespace ai::provider::amazon_bedrock::language_model
