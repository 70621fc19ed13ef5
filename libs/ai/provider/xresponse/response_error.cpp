/*
 * Reads failed responses into error records and supplies the text that stands in when a body
 * cannot be parsed. The body is collected first, perhaps cut short, then parsed, and a parse
 * failure falls back to the status text, so a caller gets a record either way. Replicate's path
 * adds a step that picks one message from two optional fields.
 */
#include "ai/provider/xresponse/response_error.h"

#include <fmt/format.h>

#include "http-client/status_reason.h"

#include "xjson/record.h"
#include "xlog/xlog.h"
#include "xstd/string_utf.h"

namespace ai::provider::xresponse {

XJSON_RECORD(Error, "Error", XJSON_FIELD(message))
XJSON_RECORD(ResponseError, "ResponseError", XJSON_FIELD(error))
XJSON_RECORD(RawReplicateDetailError, "RawReplicateDetailError", XJSON_FIELD(detail), XJSON_FIELD(error))
XJSON_RECORD(ReplicateDetailError, "ReplicateDetailError", XJSON_FIELD(detail), XJSON_FIELD(error),
             XJSON_FIELD(resolved_message))

namespace {

// Replicate errors are logged under this name too.
constexpr const char* kLogTarget = "ai::provider::xresponse::response_error::response_error_from_http_response";


}  // namespace

xstd::Result<ResponseError> deserialize_response_error(std::string_view text) { return xjson::from_str<ResponseError>(text); }

ReplicateDetailError ReplicateDetailError::resolve(RawReplicateDetailError raw) {
  ReplicateDetailError out;
  out.detail = std::move(raw.detail);
  out.error = std::move(raw.error);
  // An empty string counts as absent: a detail of "" with an error of "bad" resolves to "bad".
  // Both source fields stay in the record for the log.
  if (out.detail && !out.detail->empty())
    out.resolved_message = *out.detail;
  else if (out.error && !out.error->empty())
    out.resolved_message = *out.error;
  else
    out.resolved_message = "unknown replicate error";
  return out;
}

std::optional<std::string_view> canonical_reason(std::uint16_t status) { return http_client::canonical_reason(status); }

std::string status_text(std::uint16_t status) {
  return fmt::format("{} {}", status, canonical_reason(status).value_or("<unknown status code>"));
}

namespace detail {

scheduler::Task<std::string> read_error_body_text(http_client::Response& response) {
  // Set before the first chunk is read, so the bound covers the whole body.
  response.limit_body(http_client::kJsonAnswerBytes);
  std::string text;
  for (;;) {
    auto next = co_await response.body.next_chunk();
    // NOTE: a failed read keeps what came before it; the status text covers the rest.
    if (!next || !next.value()) break;
    text += *next.value();
  }
  // Checked once over all chunks. A body cut inside a multi-byte character is emptied too; empty
  // text is not valid JSON, so the status text then takes over.
  if (!xstd::string_utf::is_valid_utf8(text)) text.clear();
  co_return text;
}

void log_response_error(std::string_view debug_form, std::string_view body) {
  XLOG_ERROR(kLogTarget, "response_error={}, body={}", debug_form, body);
}

}  // namespace detail

scheduler::Task<ReplicateDetailError> replicate_response_error_from_http_response(http_client::Response response) {
  ErrorBody<RawReplicateDetailError> body = co_await read_error_body<RawReplicateDetailError>(std::move(response));
  ReplicateDetailError error;
  // A body of {} parses, with both fields absent, and so gives "unknown replicate error" rather
  // than the status text.
  if (body.read) {
    error = ReplicateDetailError::resolve(std::move(body.read).value());
  } else {
    xstd::SharedString status(status_text(body.status));
    error.detail = status;
    error.resolved_message = status;
  }
  // The level is tested first to spare building the debug form when it would not be logged.
  if (xlog::enabled(xlog::Level::Error)) detail::log_response_error(xjson::to_debug(error), body.text);
  co_return error;
}

}  // namespace ai::provider::xresponse
