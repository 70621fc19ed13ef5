/*
 * Carries image and video requests from sending to a usable text or message. A response from send
 * goes on to read_text or failure_error; neither looks at the status, so the caller must choose by
 * it.
 */
#include "ai/provider/xmedia.h"

#include "ai/provider/xresponse/response.h"
#include "ai/provider/xresponse/response_error.h"

namespace ai::provider::xmedia {

scheduler::Task<xstd::Result<http_client::Response>> send(const Provider& provider, http_client::Request request) {
  const std::shared_ptr<http_client::HttpClient> client = provider.http_client();
  if (!client) co_return xstd::error("http client is not provided");
  co_return co_await client->send(std::move(request));
}

scheduler::Task<xstd::Result<std::string>> read_text(http_client::Response& response) {
  co_return co_await xresponse::detail::read_body_text(response);
}

scheduler::Task<xstd::Error> failure_error(http_client::Response response, bool replicate_shape) {
  if (replicate_shape) {
    auto error = co_await xresponse::replicate_response_error_from_http_response(std::move(response));
    // The record is reduced to its message text here; its other fields do not reach the caller.
    co_return xstd::Error(error.message().into_string());
  }
  auto error = co_await xresponse::response_error_from_http_response(std::move(response));
  co_return xstd::Error(error.message().into_string());
}

std::optional<xstd::SharedString> first_remote_file_url(const Content& content) {
  const auto* parts = content.parts();
  if (!parts) return std::nullopt;
  // Part order decides: later remote files are ignored, and an empty list gives none.
  for (const Part& part : *parts)
    if (const auto* remote = std::get_if<RemoteFilePart>(&part)) return remote->remote_file.url;
  return std::nullopt;
}

std::optional<std::string> string_member(const xjson::Value& object, std::string_view key) {
  // Checked before find, so a caller may pass an array or a null and get none.
  if (!object.is_object()) return std::nullopt;
  const xjson::Value* member = object.find(key);
  if (!member || !member->is_string()) return std::nullopt;
  return member->as_string();
}

}  // namespace ai::provider::xmedia
