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
//   - a decoder with rules of its own for lines (Google AI, Ollama's one
//     JSON record per line): a LineHandler for LineEventStream, which still
//     does the reading and line cutting.
// Failures never escape as anything but error items: a line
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
#include <utility>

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
  // An item that a line gave after the one `on_line` returned, handed out
  // before anything else is read.
  virtual std::optional<StreamItem> take_pending() { return std::nullopt; }
  // Once, after the last line of a body that ended normally: nothing, or a
  // last item.
  virtual std::optional<StreamItem> on_end() { return std::nullopt; }
};

// The ProviderEventStream of a line-based decoder. Each `next()` handles as
// many buffered lines as it takes to find an item before it reads more; an
// event that changes nothing is not handed on (prune_empty), so only a
// complete line can yield one.
class LineEventStream final : public ProviderEventStream {
 public:
  LineEventStream(http_client::AsyncBody body, std::unique_ptr<LineHandler> handler);

  scheduler::Task<std::optional<StreamItem>> next() override;

 private:
  http_client::AsyncBody m_body;
  std::unique_ptr<LineHandler> m_handler;
  LineBuffer m_lines;
  bool m_done { false };
  // The body ended normally and the handler's on_end is still to come.
  bool m_end_due { false };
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
  // A second item of the last payload (LineHandler::take_pending).
  virtual std::optional<StreamItem> take_pending() { return std::nullopt; }
};

class SseLineHandler final : public LineHandler {
 public:
  SseLineHandler(std::unique_ptr<SseEventStage> stage, ErrorBodyReader fallback)
      : m_stage(std::move(stage)), m_fallback(fallback) {}

  std::optional<StreamItem> on_line(std::string_view line) override;
  std::optional<StreamItem> on_read_error(const LineReadError& error) override;
  std::optional<StreamItem> take_pending() override { return m_stage->take_pending(); }

 private:
  std::unique_ptr<SseEventStage> m_stage;
  ErrorBodyReader m_fallback;
};

std::unique_ptr<ProviderEventStream> sse_event_stream(http_client::AsyncBody body, ErrorBodyReader fallback,
                                                      std::unique_ptr<SseEventStage> stage);

// A stage over one payload type: `read` reads it, `step` turns a payload
// into nothing or one item. With `usage`, a payload whose step is an error
// but which reports a token count gives that count as an event first and
// the error after it, as a finished reply reports its count.
template <class Payload>
class PayloadStage final : public SseEventStage {
 public:
  using Read = xstd::Result<Payload> (*)(std::string_view);
  using Step = std::optional<StreamItem> (*)(Payload);
  using Usage = std::optional<std::uint64_t> (*)(const Payload&);

  PayloadStage(Read read, Step step, Usage usage = nullptr) : m_read(read), m_step(step), m_usage(usage) {}

  xstd::Result<std::optional<StreamItem>> on_payload(std::string_view payload) override {
    auto read = m_read(payload);
    if (!read) return std::move(read).error();
    const std::optional<std::uint64_t> tokens = m_usage ? m_usage(read.value()) : std::nullopt;
    std::optional<StreamItem> item = m_step(std::move(read).value());
    if (!item || item->ok() || !tokens) return item;
    m_pending = std::move(item);
    Response counted;
    counted.token_count = tokens;
    return std::optional<StreamItem>(StreamItem(std::move(counted)));
  }

  std::optional<StreamItem> take_pending() override { return std::exchange(m_pending, std::nullopt); }

 private:
  Read m_read;
  Step m_step;
  Usage m_usage;
  std::optional<StreamItem> m_pending;
};

template <class Payload>
std::unique_ptr<ProviderEventStream> sse_event_stream(http_client::AsyncBody body, ErrorBodyReader fallback,
                                                      typename PayloadStage<Payload>::Read read,
                                                      typename PayloadStage<Payload>::Step step,
                                                      typename PayloadStage<Payload>::Usage usage = nullptr) {
  return sse_event_stream(std::move(body), fallback, std::make_unique<PayloadStage<Payload>>(read, step, usage));
}

}  // namespace ai::provider::xresponse
