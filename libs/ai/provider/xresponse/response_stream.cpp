/*
 * Turns a reply's body into stream items, line by line. LineEventStream reads bytes into a
 * LineBuffer, takes complete lines from it and gives each to a LineHandler, whose items it returns
 * one per call. For server-sent events the handler is SseLineHandler, which strips the prefix and
 * lets an SseEventStage decode the payload. Handed-out lines are views into the buffer, so a line
 * must be used before the next take or read.
 */
#include "ai/provider/xresponse/response_stream.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "ai/provider/xresponse/response_error.h"
#include "xlog/xlog.h"
#include "xstd/string_utf.h"

namespace ai::provider::xresponse {

namespace {

// Most payloads are ASCII: check eight bytes at a time before decoding.
bool is_utf8(std::string_view text) {
  const char* p = text.data();
  std::size_t n = text.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, p + i, 8);
    // The mask tests the top bit of all eight bytes at once, in either byte order.
    if (word & 0x8080808080808080ull) break;
  }
  // Finishes the tail, or finds the byte that stopped the loop above. Everything before i is
  // ASCII, so i is a character boundary and validation can start there: in "abcdefghé" the first
  // word passes and checking starts at byte 8.
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) & 0x80) return xstd::string_utf::is_valid_utf8(text.substr(i));
  return true;
}

// The texts of an error from the outermost inward, causes included.
void layers_of(const xstd::Error& error, std::vector<std::string>& out) {
  // Contexts are walked backwards to put the outermost first. The message is pushed in any case,
  // so the list is not empty afterwards.
  const auto& contexts = error.contexts();
  for (auto it = contexts.rbegin(); it != contexts.rend(); ++it) out.push_back(*it);
  out.push_back(error.message());
  if (const xstd::Error* cause = error.cause()) layers_of(*cause, out);
}

constexpr std::size_t kMaxCauseSteps = 10;
constexpr const char* kLineTooLong = "stream line longer than 64 MiB";
// Changing the limit without the text above stops the build here.
static_assert(LineBuffer::kMaxLineBytes == 64 * 1024 * 1024, "the message names the limit");
constexpr std::size_t kLoggedPayloadChars = 512;

}  // namespace

// ---- LineBuffer ----

LineBuffer::LineBuffer() : m_buffer(std::make_unique<char[]>(kCapacity)) {}

std::span<char> LineBuffer::spare() {
  // Rewinding an empty buffer makes its full capacity available again. Without it the spare span
  // would shrink to nothing, and a read of 0 bytes is taken as the end of the body.
  if (m_begin == m_end) m_begin = m_end = 0;
  return { m_buffer.get() + m_end, kCapacity - m_end };
}

// The clamp keeps m_end inside the buffer even if count is larger than the span given out.
void LineBuffer::commit(std::size_t count) { m_end += std::min(count, kCapacity - m_end); }

LineBuffer::Take LineBuffer::finish(std::string_view& line, std::string_view text) {
  if (!is_utf8(text)) {
    // The bad line is already consumed, so the next take goes on with the line after it.
    m_line.clear();
    return Take::InvalidUtf8;
  }
  line = text;
  return Take::Line;
}

LineBuffer::Take LineBuffer::take_line(std::string_view& line) {
  // The previous call may have returned a view into m_line, so it is cleared only now, when that
  // view has expired.
  if (m_line_handed_out) {
    m_line.clear();
    m_line_handed_out = false;
  }
  const char* start = m_buffer.get() + m_begin;
  const std::size_t available = m_end - m_begin;
  const void* lf = available ? std::memchr(start, '\n', available) : nullptr;
  if (!lf) {
    // No line break yet: the bytes move to m_line and the buffer is freed for the next read. The
    // size is tested before the append, so m_line stays within the limit. Reads of "data: a" and
    // "b\r\n" give NeedMore, then the line "data: ab".
    if (m_line.size() + available > kMaxLineBytes) return too_long();
    m_line.append(start, available);
    m_begin = m_end = 0;
    return Take::NeedMore;
  }
  const std::size_t length = static_cast<const char*>(lf) - start;
  if (m_line.size() + length > kMaxLineBytes) return too_long();
  // Steps past the line break too; text still points at the bytes before it, which stay in place
  // until the next read.
  m_begin += length + 1;
  std::string_view text;
  // A line that lies whole in the buffer is returned without a copy; only one that spans reads is
  // joined in m_line.
  if (m_line.empty()) {
    text = { start, length };
  } else {
    m_line.append(start, length);
    m_line_handed_out = true;
    text = m_line;
  }
  // Done after joining, so a '\r' that ended one read and a '\n' that began the next are still
  // removed together.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return finish(line, text);
}

// Gives the text after the last line break once the body has ended. NeedMore here means that
// nothing was left.
LineBuffer::Take LineBuffer::take_last_line(std::string_view& line) {
  if (m_line_handed_out) {
    m_line.clear();
    m_line_handed_out = false;
  }
  m_line.append(m_buffer.get() + m_begin, m_end - m_begin);
  m_begin = m_end = 0;
  if (m_line.empty()) return Take::NeedMore;
  m_line_handed_out = true;
  return finish(line, m_line);
}

LineBuffer::Take LineBuffer::too_long() {
  // Also drops buffered bytes after the long line; the caller ends the stream on TooLong.
  discard();
  return Take::TooLong;
}

void LineBuffer::discard() {
  m_line.clear();
  m_line_handed_out = false;
  m_begin = m_end = 0;
}

// ---- read errors ----

LineReadError LineReadError::body_failed(xstd::Error error) {
  // The text is taken before the error is moved into the result.
  std::string message = error.display_chain();
  return { std::move(message), std::move(error) };
}

xstd::Error read_error_item(const LineReadError& error, std::string_view log_target) {
  XLOG_ERROR(log_target, "Error from server, error={}", error.message);
  if (!error.source) return xstd::error("Unexpected error");
  std::vector<std::string> layers;
  layers_of(*error.source, layers);
  // Picks the innermost layer, but at most ten steps in: 3 layers give index 2, 15 layers give
  // index 10. The log line above has the error's own message.
  const std::size_t reached = std::min(kMaxCauseSteps, layers.size() - 1);
  return xstd::error("Unexpected error: " + layers[reached]);
}

xstd::Error line_too_long_item(std::string_view log_target) {
  XLOG_ERROR(log_target, "Error from server, error={}", kLineTooLong);
  return xstd::error(std::string("Unexpected error: ") + kLineTooLong);
}

// ---- LineEventStream ----

LineEventStream::LineEventStream(http_client::AsyncBody body, std::unique_ptr<LineHandler> handler)
    : m_body(std::move(body)), m_handler(std::move(handler)) {}

// Each call looks first at what the handler still holds, then at lines already buffered, and reads
// the body only when both are used up. Once m_done is set the loop is skipped, and later calls
// drain the handler until nothing is left.
scheduler::Task<std::optional<StreamItem>> LineEventStream::next() {
  // An event that changes nothing goes no further; an error always does.
  auto worth = [](std::optional<StreamItem>& item) { return item && (!item->ok() || !prune_empty(item->value())); };
  while (!m_done) {
    // One line may leave the handler with more items; they go out before the next line is taken,
    // which keeps the order.
    if (std::optional<StreamItem> pending = m_handler->take_pending(); worth(pending)) co_return pending;
    std::string_view line;
    for (;;) {
      const LineBuffer::Take take = m_lines.take_line(line);
      if (take == LineBuffer::Take::NeedMore) break;
      if (take == LineBuffer::Take::TooLong) {
        // Nothing after an unbounded line can be trusted to be in step: end here.
        m_done = true;
        // Replacing the body releases it now rather than when the stream is destroyed.
        m_body = http_client::AsyncBody();
        co_return StreamItem(line_too_long_item());
      }
      // A line with invalid UTF-8 is reported but does not set m_done, so a further call goes on
      // with the next line.
      std::optional<StreamItem> item = take == LineBuffer::Take::Line
                                           ? m_handler->on_line(line)
                                           : m_handler->on_read_error(LineReadError::invalid_utf8());
      if (worth(item)) co_return item;
      if (std::optional<StreamItem> pending = m_handler->take_pending(); worth(pending)) co_return pending;
    }
    auto read = co_await m_body.read(m_lines.spare());
    if (!read) {
      // A failed body gives nothing more that could be trusted: report it and end.
      m_done = true;
      // A half-received line is dropped, not passed to the handler as if it were whole.
      m_lines.discard();
      m_body = http_client::AsyncBody();
      std::optional<StreamItem> item = m_handler->on_read_error(LineReadError::body_failed(std::move(read).error()));
      if (worth(item)) co_return item;
      break;
    }
    // Zero bytes mean the end of the body; anything more goes back to taking lines.
    if (read.value() > 0) {
      m_lines.commit(read.value());
      continue;
    }
    m_done = true;
    // Set here and not on the failure paths, so a cut-off reply does not reach on_end through
    // them.
    m_end_due = true;
    m_body = http_client::AsyncBody();
    // The last line may lack a line break. If it yields an item, that is returned first, and the
    // next call goes on below the loop.
    const LineBuffer::Take take = m_lines.take_last_line(line);
    std::optional<StreamItem> item;
    if (take == LineBuffer::Take::Line) item = m_handler->on_line(line);
    if (take == LineBuffer::Take::InvalidUtf8) item = m_handler->on_read_error(LineReadError::invalid_utf8());
    if (worth(item)) co_return item;
  }
  if (std::optional<StreamItem> pending = m_handler->take_pending(); worth(pending)) co_return pending;
  // The flag is cleared as it is read, so on_end is not called again by later calls.
  if (std::exchange(m_end_due, false)) {
    if (std::optional<StreamItem> last = m_handler->on_end(); worth(last)) co_return last;
  }
  co_return std::nullopt;
}

// ---- server-sent events ----

xstd::Result<xstd::SharedString> response_error_body(std::string_view text) {
  auto read = deserialize_response_error(text);
  if (!read) return std::move(read).error();
  return std::move(read).value().error.message;
}

std::optional<StreamItem> SseLineHandler::on_line(std::string_view line) {
  constexpr std::string_view kData = "data: ";
  // Other lines, such as event names and the blank lines between events, give nothing.
  if (!line.starts_with(kData)) return std::nullopt;
  const std::string_view payload = line.substr(kData.size());
  if (xlog::enabled(xlog::Level::Debug))
    XLOG_DEBUG(kResponseStreamTarget, "{}", xstd::string_utf::truncate_chars_ellipsis(payload, kLoggedPayloadChars));
  // The marker is skipped, not taken as the end; the stream ends with its body.
  if (payload == "[DONE]") return std::nullopt;

  auto decoded = m_stage->on_payload(payload);
  if (decoded) return std::move(decoded).value();

  // Tried only after the stage has refused the payload, so anything it can decode is not taken for
  // an error. With response_error_body as the reader, an error record with the message "Rate
  // limit" becomes "API error: Rate limit".
  auto fallback = m_fallback(payload);
  if (fallback) return m_stage->on_error(xstd::error("API error: " + fallback.value().into_string()));

  if (xlog::enabled(xlog::Level::Error)) {
    XLOG_ERROR(kResponseStreamTarget, "error={}", decoded.error().display_chain());
    XLOG_ERROR(kResponseStreamTarget, "response_error={}", fallback.error().display_chain());
    XLOG_ERROR(kResponseStreamTarget, "response_text={}",
               xstd::string_utf::truncate_chars_ellipsis(payload, kLoggedPayloadChars));
  }
  // Neither reading worked: the user gets this general text, while both causes and the shortened
  // payload go to the log.
  return m_stage->on_error(xstd::error("API error: Invalid response format"));
}

std::optional<StreamItem> SseLineHandler::on_read_error(const LineReadError& error) {
  // Read errors pass through the stage like decoding errors, so it decides what is handed on.
  return m_stage->on_error(read_error_item(error));
}

std::unique_ptr<ProviderEventStream> sse_event_stream(http_client::AsyncBody body, ErrorBodyReader fallback,
                                                      std::unique_ptr<SseEventStage> stage) {
  // The stream owns the body and the line handler, and the handler takes over the stage.
  return std::make_unique<LineEventStream>(std::move(body),
                                           std::make_unique<SseLineHandler>(std::move(stage), fallback));
}

}  // namespace ai::provider::xresponse
