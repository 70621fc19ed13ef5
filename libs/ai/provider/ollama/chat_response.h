#pragma once
// One record of an Ollama chat answer: the server streams one JSON object
// per line, each read as a ChatResponse; with streaming off the whole answer
// is one such object. The last record has `done` true and carries the
// counts; an older server leaves `message` out of it.
//
//   auto record = read_chat_response(line);

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "xjson/codec.h"
#include "xstd/result.h"

namespace ai::provider::ollama {

struct ChatResponseMessage {
  std::string role;
  // The reply text added by this record.
  std::string content;
  // Reasoning text added by this record (a thinking model).
  std::optional<std::string> thinking;
  bool operator==(const ChatResponseMessage&) const = default;
};
XJSON_DECLARE_RECORD(ChatResponseMessage);

struct ChatResponse {
  std::string model;
  // The server's time stamp of this record, kept as text.
  std::string created_at;
  std::optional<ChatResponseMessage> message;
  // The text of a generate answer, which a chat answer never has: read only
  // to tell what arrived when a server answers in that form.
  std::optional<std::string> response;
  bool done { false };
  // "stop", "length", "load" or "unload", on the last record.
  std::optional<std::string> done_reason;
  std::optional<std::uint64_t> total_duration;
  std::optional<std::uint64_t> load_duration;
  std::optional<std::uint64_t> prompt_eval_count;
  std::optional<std::uint64_t> prompt_eval_duration;
  std::optional<std::uint64_t> eval_count;
  std::optional<std::uint64_t> eval_duration;
  bool operator==(const ChatResponse&) const = default;
};
XJSON_DECLARE_RECORD(ChatResponse);

// The one record `text` holds (blanks around it allowed). `model`,
// `created_at` and `done` are required; a message's role and content may be
// left out (empty).
xstd::Result<ChatResponse> read_chat_response(std::string_view text);

}  // namespace ai::provider::ollama
