/*
 * Builds requests with RequestBuilder and hands them to the virtual send(). A request that cannot
 * be built never reaches send(); its error comes back through the returned task, so callers handle
 * both kinds of failure in one place.
 */
#include "http-client/http_client.h"

#include "http-client/redirect_policy.h"

namespace http_client {
namespace {

// Taking the error by value puts it in the coroutine's own frame, so it outlives the caller's
// expression.
SendTask fail_with(xstd::Error error) { co_return std::move(error); }

}  // namespace

SendTask HttpClient::get(std::string_view uri, AsyncBody body, bool follow_redirects) {
  auto request = RequestBuilder()
                     .method("GET")
                     .uri(uri)
                     .extension(follow_redirects ? RedirectPolicy::always() : RedirectPolicy::never())
                     .body(std::move(body));
  if (!request) return fail_with(std::move(request).error());
  return send(std::move(request).value());
}

SendTask HttpClient::post_json(std::string_view uri, AsyncBody body) {
  auto request = RequestBuilder().method("POST").uri(uri).header("Content-Type", "application/json").body(std::move(body));
  if (!request) return fail_with(std::move(request).error());
  return send(std::move(request).value());
}

SendTask HttpClient::forward_send(Request request) { return send(std::move(request)); }

SendTask NoopHttpClient::send(Request request) {
  { Request dropped = std::move(request); }
  return fail_with(xstd::error("http client is not provided"));
}

}  // namespace http_client
