#include "ai/provider/ollama/chat_response_stream.h"

#include <string>
#include <utility>

#include "ai/provider/ollama/chat_response.h"
#include "ai/provider/xresponse/response_stream.h"
#include "xjson/record.h"

namespace ai::provider::ollama {

namespace xchunks {

// What the server writes instead of a record when it fails mid-stream.
struct StreamError {
  std::string error {};
};
XJSON_DECLARE_RECORD(StreamError);
XJSON_RECORD(StreamError, "StreamError", XJSON_FIELD(error))

}  // namespace xchunks

namespace {

constexpr const char* kInvalidFormat = "API error: Invalid response format";

bool is_blank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

class ChatLineHandler final : public xresponse::LineHandler {
 public:
  std::optional<xresponse::StreamItem> on_line(std::string_view line) override {
    if (m_ended || is_blank(line)) return std::nullopt;
    auto record = read_chat_response(line);
    if (!record) {
      // The first line that is no record ends the reply: the server's error
      // with its text, anything else as an answer that cannot be read.
      auto failure = xjson::from_str<xchunks::StreamError>(line);
      return end(failure ? xstd::error(std::move(failure->error)) : xstd::error(kInvalidFormat));
    }
    xresponse::Response event;
    if (record->message && !record->message->content.empty())
      event.content = Content(xstd::SharedString(std::move(record->message->content)));
    // The last record carries the prompt's and the answer's counts.
    if (record->prompt_eval_count || record->eval_count)
      event.token_count = record->prompt_eval_count.value_or(0) + record->eval_count.value_or(0);
    return xresponse::StreamItem(std::move(event));
  }

  std::optional<xresponse::StreamItem> on_read_error(const xresponse::LineReadError& error) override {
    if (m_ended) return std::nullopt;
    if (!error.source) return end(xstd::error(kInvalidFormat));
    return end(xstd::error("Failed to read response: " + error.message));
  }

 private:
  xresponse::StreamItem end(xstd::Error error) {
    m_ended = true;
    return xresponse::StreamItem(std::move(error));
  }

  bool m_ended { false };
};

}  // namespace

std::unique_ptr<xresponse::ProviderEventStream> ollama_response_stream(http_client::AsyncBody body) {
  return std::make_unique<xresponse::LineEventStream>(std::move(body), std::make_unique<ChatLineHandler>());
}

}  // namespace ai::provider::ollama
