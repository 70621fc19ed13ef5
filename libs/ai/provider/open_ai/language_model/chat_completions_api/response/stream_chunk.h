#pragma once
// The payloads of a streamed chat-completions reply: each server-sent event's
// data text is one chunk (the next pieces of each choice, and in some chunks
// the token usage) or an error body {"error":{"message":...}}.
//
//   auto payload = TRY(deserialize_chat_completions_stream(data));
//   if (const Chunk* chunk = std::get_if<Chunk>(&payload)) ...

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xstd/result.h"

namespace ai::provider::open_ai::language_model::chat_completions_api::response {

enum class ChatRole { User, Assistant, System, Developer, Tool };
XJSON_DECLARE_ENUM(ChatRole);

struct DeltaToolCallFunction {
  std::optional<std::string> name;
  std::optional<std::string> arguments;
  bool operator==(const DeltaToolCallFunction&) const = default;
};
XJSON_DECLARE_RECORD(DeltaToolCallFunction);

struct DeltaToolCall {
  std::uint32_t index { 0 };
  std::optional<std::string> id;
  std::optional<std::string> type;
  // Present in every piece, even when it carries nothing.
  DeltaToolCallFunction function;
  bool operator==(const DeltaToolCall&) const = default;
};
XJSON_DECLARE_RECORD(DeltaToolCall);

struct UrlCitation {
  std::uint32_t start_index { 0 };
  std::uint32_t end_index { 0 };
  std::string url;
  std::string title;
  bool operator==(const UrlCitation&) const = default;
};
XJSON_DECLARE_RECORD(UrlCitation);

struct Annotation {
  // The annotation's kind: an ordinary field, any string.
  std::string type;
  UrlCitation url_citation;
  bool operator==(const Annotation&) const = default;
};
XJSON_DECLARE_RECORD(Annotation);

struct Delta {
  std::optional<ChatRole> role;
  std::optional<std::string> content;
  std::optional<std::vector<DeltaToolCall>> tool_calls;
  std::optional<std::vector<Annotation>> annotations;
  // The model's refusal, streamed in pieces as content is.
  std::optional<std::string> refusal;
  bool operator==(const Delta&) const = default;
};
XJSON_DECLARE_RECORD(Delta);

struct TopLogProb {
  std::string token;
  double logprob { 0 };
  bool operator==(const TopLogProb&) const = default;
};
XJSON_DECLARE_RECORD(TopLogProb);

struct ContentLogProb {
  std::string token;
  double logprob { 0 };
  std::vector<TopLogProb> top_logprobs;
  bool operator==(const ContentLogProb&) const = default;
};
XJSON_DECLARE_RECORD(ContentLogProb);

struct LogProbs {
  std::optional<std::vector<ContentLogProb>> content;
  bool operator==(const LogProbs&) const = default;
};
XJSON_DECLARE_RECORD(LogProbs);

struct ChoiceDelta {
  std::uint32_t index { 0 };
  std::optional<Delta> delta;
  std::optional<LogProbs> logprobs;
  // Any string, passed on as it is.
  std::optional<std::string> finish_reason;
  bool operator==(const ChoiceDelta&) const = default;
};
XJSON_DECLARE_RECORD(ChoiceDelta);

struct PromptTokensDetails {
  std::optional<std::uint32_t> cached_tokens;
  bool operator==(const PromptTokensDetails&) const = default;
};
XJSON_DECLARE_RECORD(PromptTokensDetails);

struct CompletionTokensDetails {
  std::optional<std::uint32_t> reasoning_tokens;
  std::optional<std::uint32_t> accepted_prediction_tokens;
  std::optional<std::uint32_t> rejected_prediction_tokens;
  bool operator==(const CompletionTokensDetails&) const = default;
};
XJSON_DECLARE_RECORD(CompletionTokensDetails);

struct Usage {
  std::uint32_t prompt_tokens { 0 };
  std::uint32_t completion_tokens { 0 };
  std::uint32_t total_tokens { 0 };
  std::optional<PromptTokensDetails> prompt_tokens_details;
  std::optional<CompletionTokensDetails> completion_tokens_details;
  bool operator==(const Usage&) const = default;
};
XJSON_DECLARE_RECORD(Usage);

struct Error {
  std::string message;
  bool operator==(const Error&) const = default;
};
XJSON_DECLARE_RECORD(Error);

// The chunk: the `Ok` alternative of a payload.
struct Chunk {
  std::optional<std::uint64_t> created;
  std::optional<std::string> model;
  std::vector<ChoiceDelta> choices;
  std::optional<Usage> usage;
  // A failure reported in the middle of the reply, beside the choices (as
  // OpenRouter and others send it when a limit stops the generation).
  std::optional<Error> error;
  bool operator==(const Chunk&) const = default;
};
XJSON_DECLARE_RECORD(Chunk);

// The error body: the `Err` alternative of a payload.
struct ErrorBody {
  Error error;
  bool operator==(const ErrorBody&) const = default;
};
XJSON_DECLARE_RECORD(ErrorBody);

// One payload: Ok (a chunk) or Err (an error body), tried in this order.
struct ResponseStream : std::variant<Chunk, ErrorBody> {
  using variant::variant;
};
XJSON_DECLARE(ResponseStream);

// Reads the data text of one event; it must hold exactly one JSON value.
xstd::Result<ResponseStream> deserialize_chat_completions_stream(std::string_view data);

}  // namespace ai::provider::open_ai::language_model::chat_completions_api::response
