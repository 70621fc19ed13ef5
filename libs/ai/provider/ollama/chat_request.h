#pragma once
// The Ollama chat request ("api/chat"): the thread's conversation as chat
// messages, streamed. The system prompt comes first as a "system" message;
// a message's base64 images ride on it as "images". Written in declaration
// order; "think" is always written (null when unset), a message's "images"
// only when it has some.
//
//   ChatRequest r = chat_request(settings, context);
//   to_json_body(r);
//   // {"model":"llama3","messages":[{"role":"user","content":"Hi"}],"stream":true,"options":{},"think":null}

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ai/provider/language_request.h"
#include "xjson/codec.h"
#include "xstd/shared_string.h"

namespace ai::provider::ollama {

// The model options; single-precision numbers as the server takes them.
struct ModelOptions {
  std::optional<std::int32_t> mirostat {};
  std::optional<float> mirostat_eta {};
  std::optional<float> mirostat_tau {};
  std::optional<std::uint32_t> num_ctx {};
  std::optional<std::uint32_t> num_gqa {};
  std::optional<std::uint32_t> num_gpu {};
  std::optional<std::uint32_t> num_thread {};
  std::optional<std::int32_t> repeat_last_n {};
  std::optional<float> repeat_penalty {};
  std::optional<float> temperature {};
  std::optional<std::int32_t> seed {};
  std::optional<std::vector<xstd::SharedString>> stop {};
  std::optional<float> tfs_z {};
  std::optional<std::int32_t> num_predict {};
  std::optional<std::uint32_t> top_k {};
  std::optional<float> top_p {};
  bool operator==(const ModelOptions&) const = default;
};
XJSON_DECLARE_RECORD(ModelOptions);

struct ChatMessage {
  // "system", "user" or "assistant".
  xstd::SharedString role;
  xstd::SharedString content;
  // Base64 images, without a data-URL prefix.
  std::optional<std::vector<xstd::SharedString>> images {};
  bool operator==(const ChatMessage&) const = default;
};
XJSON_DECLARE_RECORD(ChatMessage);

struct ChatRequest {
  xstd::SharedString model;
  std::vector<ChatMessage> messages;
  bool stream { true };
  ModelOptions options;
  std::optional<bool> think {};
  bool operator==(const ChatRequest&) const = default;
};
XJSON_DECLARE_RECORD(ChatRequest);

// One message of the thread: its text (content_plain_text) and its base64
// images; every other part is not sent.
ChatMessage chat_message(const ContextMessage& message);

// The streamed request: the model id, the system prompt and every message,
// the output limit as num_predict (output_token_limit_of, at most the
// largest 32-bit number), and the temperature, top-p, top-k (its low 32
// bits) and frequency penalty (as the repeat penalty) passed on unchanged.
// The presence penalty and reasoning level are not sent.
ChatRequest chat_request(const ThreadSettings& settings, std::span<const ContextMessage> context);

std::string to_json_body(const ChatRequest& request);

}  // namespace ai::provider::ollama
