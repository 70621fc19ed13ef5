#pragma once
// The Ollama generation request ("api/generate"): one completion whose
// prompt is the text of the thread's last message, streamed. Written in
// declaration order; unset members are left out except "think", which is
// always written (null when unset).
//
//   GenerationRequest r = generation_request(settings, context);
//   to_json_body(r);   // {"stream":true,"model":"llama3","prompt":"Hi","images":[],"options":{},"think":null}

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

struct GenerationRequest {
  bool stream { true };
  xstd::SharedString model;
  xstd::SharedString prompt;
  std::optional<xstd::SharedString> suffix {};
  std::vector<xstd::SharedString> images;
  ModelOptions options;
  std::optional<xstd::SharedString> system {};
  std::optional<xstd::SharedString> template_text {};
  std::optional<bool> raw {};
  std::optional<std::vector<std::int64_t>> context {};
  // "json" or a JSON schema.
  std::optional<xjson::Value> format {};
  // A duration text ("5m") or a number of seconds.
  std::optional<xjson::Value> keep_alive {};
  std::optional<bool> think {};
  bool operator==(const GenerationRequest&) const = default;
};
XJSON_DECLARE_RECORD(GenerationRequest);

// The prompt of a thread: the last message's text, whatever its role; a
// list of parts gives its text parts joined by a blank line (other parts
// are not sent); empty without messages.
std::string prompt_of(std::span<const ContextMessage> context);

// The streamed request: the model id, the prompt, no images, and the
// temperature, top-p, top-k (its low 32 bits) and frequency penalty (as the
// repeat penalty) passed on unchanged. The system prompt, output limit,
// presence penalty and reasoning level are not sent.
GenerationRequest generation_request(const ThreadSettings& settings, std::span<const ContextMessage> context);

std::string to_json_body(const GenerationRequest& request);

}  // namespace ai::provider::ollama
