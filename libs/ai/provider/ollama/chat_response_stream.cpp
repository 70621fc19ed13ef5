#include "ai/provider/ollama/chat_response_stream.h"

#include <fmt/format.h>

#include <cstddef>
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

std::string ollama_records_text(std::size_t count) { return fmt::format("{} record{}", count, count == 1 ? "" : "s"); }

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
    ++m_records;
    if (record->response && !record->message) ++m_generate_records;
    xresponse::Response event;
    if (record->message && !record->message->content.empty()) {
      m_text_seen = true;
      event.content = Content(xstd::SharedString(std::move(record->message->content)));
    }
    // The last record carries the prompt's and the answer's counts.
    if (record->prompt_eval_count || record->eval_count)
      event.token_count = record->prompt_eval_count.value_or(0) + record->eval_count.value_or(0);
    return xresponse::StreamItem(std::move(event));
  }

  // A whole answer without a word of reply would leave the message empty
  // with no sign of why: say what came instead.
  std::optional<xresponse::StreamItem> on_end() override {
    if (m_ended || m_text_seen) return std::nullopt;
    return end(xstd::error(empty_answer_text(m_records, m_generate_records)));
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
  bool m_text_seen { false };
  std::size_t m_records { 0 };
  // Records of the generate form: a "response" and no "message".
  std::size_t m_generate_records { 0 };
};

}  // namespace

std::string empty_answer_text(std::size_t records, std::size_t generate_records) {
  std::string text = "Ollama sent no reply text: ";
  if (records == 0) return text + "the answer held no records";
  if (generate_records == records)
    return text + ollama_records_text(records) + " arrived in the generate form (\"response\" fields, no \"message\")";
  return text + ollama_records_text(records) + " arrived without message text";
}

std::unique_ptr<xresponse::ProviderEventStream> ollama_response_stream(http_client::AsyncBody body) {
  return std::make_unique<xresponse::LineEventStream>(std::move(body), std::make_unique<ChatLineHandler>());
}

}  // namespace ai::provider::ollama
