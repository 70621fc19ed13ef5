#include "ai/provider/xresponse/response_error.h"

#include <fmt/format.h>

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

constexpr const char* kLogTarget = "ai::provider::xresponse::response_error::response_error_from_http_response";

struct Reason {
  std::uint16_t code;
  std::string_view phrase;
};

// The registered reason phrases.
constexpr Reason kReasons[] = {
    { 100, "Continue" },
    { 101, "Switching Protocols" },
    { 102, "Processing" },
    { 103, "Early Hints" },
    { 200, "OK" },
    { 201, "Created" },
    { 202, "Accepted" },
    { 203, "Non-Authoritative Information" },
    { 204, "No Content" },
    { 205, "Reset Content" },
    { 206, "Partial Content" },
    { 207, "Multi-Status" },
    { 208, "Already Reported" },
    { 226, "IM Used" },
    { 300, "Multiple Choices" },
    { 301, "Moved Permanently" },
    { 302, "Found" },
    { 303, "See Other" },
    { 304, "Not Modified" },
    { 305, "Use Proxy" },
    { 307, "Temporary Redirect" },
    { 308, "Permanent Redirect" },
    { 400, "Bad Request" },
    { 401, "Unauthorized" },
    { 402, "Payment Required" },
    { 403, "Forbidden" },
    { 404, "Not Found" },
    { 405, "Method Not Allowed" },
    { 406, "Not Acceptable" },
    { 407, "Proxy Authentication Required" },
    { 408, "Request Timeout" },
    { 409, "Conflict" },
    { 410, "Gone" },
    { 411, "Length Required" },
    { 412, "Precondition Failed" },
    { 413, "Payload Too Large" },
    { 414, "URI Too Long" },
    { 415, "Unsupported Media Type" },
    { 416, "Range Not Satisfiable" },
    { 417, "Expectation Failed" },
    { 418, "I'm a teapot" },
    { 421, "Misdirected Request" },
    { 422, "Unprocessable Entity" },
    { 423, "Locked" },
    { 424, "Failed Dependency" },
    { 425, "Too Early" },
    { 426, "Upgrade Required" },
    { 428, "Precondition Required" },
    { 429, "Too Many Requests" },
    { 431, "Request Header Fields Too Large" },
    { 451, "Unavailable For Legal Reasons" },
    { 500, "Internal Server Error" },
    { 501, "Not Implemented" },
    { 502, "Bad Gateway" },
    { 503, "Service Unavailable" },
    { 504, "Gateway Timeout" },
    { 505, "HTTP Version Not Supported" },
    { 506, "Variant Also Negotiates" },
    { 507, "Insufficient Storage" },
    { 508, "Loop Detected" },
    { 510, "Not Extended" },
    { 511, "Network Authentication Required" },
};

}  // namespace

xstd::Result<ResponseError> deserialize_response_error(std::string_view text) { return xjson::from_str<ResponseError>(text); }

ReplicateDetailError ReplicateDetailError::resolve(RawReplicateDetailError raw) {
  ReplicateDetailError out;
  out.detail = std::move(raw.detail);
  out.error = std::move(raw.error);
  if (out.detail && !out.detail->empty())
    out.resolved_message = *out.detail;
  else if (out.error && !out.error->empty())
    out.resolved_message = *out.error;
  else
    out.resolved_message = "unknown replicate error";
  return out;
}

std::optional<std::string_view> canonical_reason(std::uint16_t status) {
  for (const Reason& r : kReasons)
    if (r.code == status) return r.phrase;
  return std::nullopt;
}

std::string status_text(std::uint16_t status) {
  return fmt::format("{} {}", status, canonical_reason(status).value_or("<unknown status code>"));
}

namespace detail {

scheduler::Task<std::string> read_error_body_text(http_client::AsyncBody& body) {
  std::string text;
  for (;;) {
    auto next = co_await body.next_chunk();
    // NOTE: a failed read keeps what came before it; the status text covers the rest.
    if (!next || !next.value()) break;
    text += *next.value();
  }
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
  if (body.read) {
    error = ReplicateDetailError::resolve(std::move(body.read).value());
  } else {
    xstd::SharedString status(status_text(body.status));
    error.detail = status;
    error.resolved_message = status;
  }
  if (xlog::enabled(xlog::Level::Error)) detail::log_response_error(xjson::to_debug(error), body.text);
  co_return error;
}

}  // namespace ai::provider::xresponse
