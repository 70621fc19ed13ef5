#include "ai/provider/ollama/generation_chunks.h"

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

bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

constexpr const char* kInvalidFormat = "API error: Invalid response format";
constexpr const char* kTarget = "ai::provider::ollama::generation_chunks";

}  // namespace

xstd::Result<std::vector<GenerationResponse>> GenerationLineReader::read_lines(std::string_view text) {
  if (m_failure) return *m_failure;
  std::vector<GenerationResponse> out;
  while (!text.empty() && !m_failure) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Values on one line, blank-separated; the first that is no record ends
    // the stream: the server's error record with its text, anything else
    // as a reply that cannot be read (skipped, it would pass for an answer).
    std::size_t at = 0;
    while (true) {
      while (at < line.size() && is_blank(line[at])) ++at;
      if (at >= line.size()) break;
      std::size_t used = 0;
      auto record = read_generation_response(line.substr(at), used);
      if (!record) {
        auto failure = xjson::from_str<xchunks::StreamError>(line.substr(at));
        m_failure = failure ? xstd::error(std::move(failure->error)) : xstd::error(kInvalidFormat);
        break;
      }
      out.push_back(std::move(record).value());
      at += used;
    }
  }
  // The records before a failure still reach the reply; the failure follows.
  if (m_failure && out.empty()) return *take_failure();
  return out;
}

std::optional<xstd::Error> GenerationLineReader::take_failure() {
  std::optional<xstd::Error> out = std::move(m_failure);
  m_failure.reset();
  return out;
}

xstd::Result<std::vector<GenerationResponse>> GenerationLineReader::feed(std::string_view piece) {
  std::size_t last_feed = piece.rfind('\n');
  if (last_feed == std::string_view::npos) {
    // A server that never ends its line would otherwise fill the memory.
    if (m_partial.size() + piece.size() > xresponse::LineBuffer::kMaxLineBytes) {
      std::string().swap(m_partial);
      return xresponse::line_too_long_item(kTarget);
    }
    m_partial.append(piece);
    return std::vector<GenerationResponse> {};
  }
  std::string complete = std::move(m_partial);
  complete.append(piece.substr(0, last_feed + 1));
  m_partial.assign(piece.substr(last_feed + 1));
  return read_lines(complete);
}

xstd::Result<std::vector<GenerationResponse>> GenerationLineReader::finish() {
  std::string rest = std::move(m_partial);
  m_partial.clear();
  return read_lines(rest);
}

scheduler::Task<xstd::Result<std::optional<std::vector<GenerationResponse>>>> GenerationChunks::next() {
  using Out = std::optional<std::vector<GenerationResponse>>;
  if (auto failure = m_lines.take_failure()) {
    m_done = true;
    co_return std::move(*failure);
  }
  if (m_done) co_return Out();
  auto next = co_await m_body.next_chunk();
  if (!next) {
    m_done = true;
    co_return xstd::error(fmt::format("Failed to read response: {}", next.error().display_chain()));
  }
  std::optional<std::string> piece = std::move(next).value();
  xstd::Result<std::vector<GenerationResponse>> records = piece ? m_lines.feed(*piece) : m_lines.finish();
  if (!piece) m_done = true;
  if (!records) {
    m_done = true;
    co_return records.error();
  }
  // The end of the body: a last record without a line feed, if any.
  if (!piece && records->empty()) co_return Out();
  co_return Out(std::move(records).value());
}

}  // namespace ai::provider::ollama
