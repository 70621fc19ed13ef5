#pragma once
// The frame every line-based reply decoder is built on: the response body is
// read through a buffer of 8192 bytes and cut into lines (whatever the read
// boundaries), and each line goes to a LineHandler that turns it into nothing
// or one stream item. For server-sent events, SseLineHandler takes the
// "data: " lines, skips "[DONE]", reads each payload through the provider's
// SseEventStage and, when the payload is not the provider's event, through
// the provider's fallback error body.
//
//   // A provider's decoder: a payload reader and a step from payload to item.
//   std::unique_ptr<ProviderEventStream> stream = sse_event_stream<Chunk>(
//       std::move(response.body), response_error_body, read_chunk,
//       [](Chunk chunk) -> std::optional<StreamItem> { ... });
//
// Which piece a decoder supplies:
//   - an SSE decoder (Anthropic, Responses API, Bedrock, chat completions):
//     its payload reader and step (PayloadStage), or an SseEventStage of its
//     own when it keeps state between lines, plus its fallback error body;
//   - a decoder with rules of its own for lines (Google AI): a LineHandler
//     for LineEventStream, which still does the reading and line cutting;
//   - a decoder of something other than lines (Ollama's JSON values): its own
//     ProviderEventStream over the body, with read_error_item for failures. Failures never escape as anything but error items: a line
// that is not UTF-8 gives "Unexpected error", a failed body read "Unexpected
// error: " and its root cause (after which the stream ends), a line longer
// than LineBuffer::kMaxLineBytes "Unexpected error: stream line longer than
// 64 MiB" (after which the stream ends), a payload that reads as neither
// gives "API error: Invalid response format".

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ai/provider/xresponse/provider_event_stream.h"
#include "http-client/async_body.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai::provider::xresponse {

inline constexpr const char* kResponseStreamTarget = "ai::provider::xresponse::response_stream";

// Cuts bytes into lines. A line feed ends a line; it is removed, and then one
// carriage return before it. A line must be UTF-8, or it is dropped and
// reported as invalid. Only the current line is held, and at most
// kMaxLineBytes of it.
class LineBuffer {
 public:
  static constexpr std::size_t kCapacity = 8192;
  // Far above the largest real event (a generated image as base64 on one
  // line, several MB), low enough that an endless line cannot exhaust memory.
  static constexpr std::size_t kMaxLineBytes = 64 * 1024 * 1024;

  enum class Take : std::uint8_t {
    Line,         // `line` holds the next line, valid until the next call
    InvalidUtf8,  // the next line was not UTF-8; it is dropped
    NeedMore,     // every buffered byte is taken; read more into spare()
    TooLong,      // the current line passed kMaxLineBytes; it is dropped
  };

  LineBuffer();

  // Where the next read from the body goes; call after NeedMore.
  std::span<char> spare();
  void commit(std::size_t count);

  Take take_line(std::string_view& line);
  // At the end of the body: the bytes left over form a last line, whose
  // trailing carriage return stays. NeedMore when nothing is left.
  Take take_last_line(std::string_view& line);
  // Drops the partial line (after the body failed).
  void discard();

 private:
  Take finish(std::string_view& line, std::string_view text);
  Take too_long();

  std::unique_ptr<char[]> m_buffer;
  std::size_t m_begin { 0 };
  std::size_t m_end { 0 };
  // The part of the current line that came in earlier reads.
  std::string m_line;
  bool m_line_handed_out { false };
};

// What made a line read fail: a failure of the body (the wrapped `source`),
// or a line that was not UTF-8 (no source).
struct LineReadError {
  std::string message;
  std::optional<xstd::Error> source;

  static LineReadError invalid_utf8() { return { "stream did not contain valid UTF-8", std::nullopt }; }
  static LineReadError body_failed(xstd::Error error);
};

// The item of a failed line read: "Unexpected error" without a source, else
// "Unexpected error: " and the text of the error reached by stepping down
// from the source at most 10 times. Logs "Error from server, error=".
xstd::Error read_error_item(const LineReadError& error, std::string_view log_target = kResponseStreamTarget);

// The item of a line past LineBuffer::kMaxLineBytes: "Unexpected error:
// stream line longer than 64 MiB". Logs "Error from server, error=".
xstd::Error line_too_long_item(std::string_view log_target = kResponseStreamTarget);

class LineHandler {
 public:
  virtual ~LineHandler() = default;
  // One finished line: nothing, or one item.
  virtual std::optional<StreamItem> on_line(std::string_view line) = 0;
  virtual std::optional<StreamItem> on_read_error(const LineReadError& error) { return StreamItem(read_error_item(error)); }
};

// The ProviderEventStream of a line-based decoder. Each `next()` handles as
// many buffered lines as it takes to find an item before it reads more.
class LineEventStream final : public ProviderEventStream {
 public:
  LineEventStream(http_client::AsyncBody body, std::unique_ptr<LineHandler> handler);

  scheduler::Task<std::optional<StreamItem>> next() override;

 private:
  http_client::AsyncBody m_body;
  std::unique_ptr<LineHandler> m_handler;
  LineBuffer m_lines;
  bool m_done { false };
};

// The message of a provider's error body read from a whole text, or the
// reader's error when the text is not that body.
using ErrorBodyReader = xstd::Result<xstd::SharedString> (*)(std::string_view text);

// The `message` of {"error":{"message":...}}.
xstd::Result<xstd::SharedString> response_error_body(std::string_view text);

// The provider half of a server-sent-event decoder.
class SseEventStage {
 public:
  virtual ~SseEventStage() = default;
  // Reads one payload as the provider's payload type and turns it into
  // nothing or one item; the reader's error when the payload is not of that
  // type (the frame then tries the fallback error body).
  virtual xstd::Result<std::optional<StreamItem>> on_payload(std::string_view payload) = 0;
  // An error item of the frame itself; passed on unchanged by default.
  virtual std::optional<StreamItem> on_error(xstd::Error error) { return StreamItem(std::move(error)); }
};

class SseLineHandler final : public LineHandler {
 public:
  SseLineHandler(std::unique_ptr<SseEventStage> stage, ErrorBodyReader fallback)
      : m_stage(std::move(stage)), m_fallback(fallback) {}

  std::optional<StreamItem> on_line(std::string_view line) override;
  std::optional<StreamItem> on_read_error(const LineReadError& error) override;

 private:
  std::unique_ptr<SseEventStage> m_stage;
  ErrorBodyReader m_fallback;
};

std::unique_ptr<ProviderEventStream> sse_event_stream(http_client::AsyncBody body, ErrorBodyReader fallback,
                                                      std::unique_ptr<SseEventStage> stage);

// A stateless stage: `read` reads the payload type, `step` turns a payload
// into nothing or one item.
template <class Payload>
class PayloadStage final : public SseEventStage {
 public:
  using Read = xstd::Result<Payload> (*)(std::string_view);
  using Step = std::optional<StreamItem> (*)(Payload);

  PayloadStage(Read read, Step step) : m_read(read), m_step(step) {}

  xstd::Result<std::optional<StreamItem>> on_payload(std::string_view payload) override {
    auto read = m_read(payload);
    if (!read) return std::move(read).error();
    return m_step(std::move(read).value());
  }

 private:
  Read m_read;
  Step m_step;
};

template <class Payload>
std::unique_ptr<ProviderEventStream> sse_event_stream(http_client::AsyncBody body, ErrorBodyReader fallback,
                                                      typename PayloadStage<Payload>::Read read,
                                                      typename PayloadStage<Payload>::Step step) {
  return sse_event_stream(std::move(body), fallback, std::make_unique<PayloadStage<Payload>>(read, step));
}

}  // namespace ai::provider::xresponse
