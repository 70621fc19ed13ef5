/*
 * Fetches model lists over HTTP for the provider kinds that can report their own. request_models
 * picks a request function by kind; each of these joins its path to the base URL, gets the body
 * through fetch_text, refuses a status outside 200 to 299, parses the JSON and converts it to
 * entries. Any failed step returns its error at once, so the conversion runs only on a fully
 * parsed answer.
 */
#include "ai/provider/request_models.h"

#include <fmt/format.h>

#include "ai/provider/lm_studio/models_response.h"
#include "ai/provider/ollama/local_models.h"
#include "ai/provider/open_router/models_response.h"
#include "ai/provider/xresponse/response_error.h"
#include "http-client/request.h"
#include "xjson/codec.h"
#include "xlog/xlog.h"
#include "xstd/string_utf.h"

namespace ai::provider {

namespace {

constexpr std::string_view kLMStudioTarget = "ai::provider::lm_studio::provider";

// Carries the status beside the text because fetch_text does not judge it: the callers put the
// body of a refused request into their error message.
struct FetchedBody {
  std::uint16_t status { 0 };
  std::string text;
};

// GET of `url` with "Accept: application/json" and an empty body; the whole
// body as UTF-8 text, within the bound of a model list.
scheduler::Task<xstd::Result<FetchedBody>> fetch_text(const std::shared_ptr<http_client::HttpClient>& client,
                                                      std::string url) {
  auto request = http_client::RequestBuilder()
                     .method("GET")
                     .uri(url)
                     .header("Accept", "application/json")
                     .body(http_client::AsyncBody());
  http_client::Request built = CO_TRY(std::move(request));
  auto sent = co_await client->send(std::move(built));
  http_client::Response response = CO_TRY(std::move(sent));
  auto read = co_await response.read_to_string(kModelListBytes);
  std::string text = CO_TRY(std::move(read));
  // Checked here once, so the callers can parse, log and format the text as UTF-8.
  if (!xstd::string_utf::is_valid_utf8(text)) co_return xstd::error("stream did not contain valid UTF-8");
  co_return FetchedBody {response.status, std::move(text)};
}

std::string entries_debug(const std::vector<ModelEntry>& entries) {
  std::string out = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i) out += ", ";
    out += entries[i].debug();
  }
  return out + "]";
}

// The provider is taken by value so that the coroutine frame owns it while the request is
// suspended.
scheduler::Task<xstd::Result<std::vector<ModelEntry>>> request_open_router(Provider provider) {
  // fetch_text takes the client by reference. Calling and awaiting it in one expression keeps even
  // a temporary shared_ptr alive until the fetch is over.
  auto fetched = co_await fetch_text(provider.http_client(), join_url_path(provider.api_url().view(), "api/v1/models"));
  FetchedBody body = CO_TRY(std::move(fetched));
  // Comes before parsing, so an error page that is not JSON is reported with its status and text
  // instead of as a parse error.
  if (body.status < 200 || body.status > 299)
    co_return xstd::error(
        fmt::format("OpenRouter request models error: {} {}", xresponse::status_text(body.status), body.text));
  auto parsed = xjson::from_str<open_router::ModelsResponse>(body.text);
  if (parsed.is_error()) co_return std::move(parsed).error().with_context("OpenRouter request models error");
  co_return open_router::open_router_models_from_response(std::move(parsed).value());
}

scheduler::Task<xstd::Result<std::vector<ModelEntry>>> request_lm_studio(Provider provider) {
  auto fetched = co_await fetch_text(provider.http_client(), join_url_path(provider.api_url().view(), "api/v0/models"));
  FetchedBody body = CO_TRY(std::move(fetched));
  // Logged before the status check, so the body of a refused request shows up in the debug log
  // too.
  XLOG_DEBUG(kLMStudioTarget, "body={}", xstd::debug_quote(body.text));
  if (body.status < 200 || body.status > 299)
    co_return xstd::error(
        fmt::format("LM Studio request models error: {} {}", xresponse::status_text(body.status), body.text));
  auto parsed = xjson::from_str<lm_studio::ModelsResponse>(body.text);
  if (parsed.is_error()) co_return std::move(parsed).error().with_context("LM Studio request models error");
  auto entries = lm_studio::lm_studio_models_from_response(std::move(parsed).value());
  XLOG_DEBUG(kLMStudioTarget, "models={}", entries_debug(entries));
  co_return entries;
}

// NOTE: Ollama's listing goes through the shared HTTP client in place of a
// client of its own, to the record's base URL as it is now: a URL stored
// from the settings is the one reached next.
scheduler::Task<xstd::Result<std::vector<ModelEntry>>> request_ollama(Provider provider) {
  auto fetched = co_await fetch_text(provider.http_client(), join_url_path(provider.api_url().view(), "api/tags"));
  FetchedBody body = CO_TRY(std::move(fetched));
  if (body.status < 200 || body.status > 299)
    co_return xstd::error(fmt::format("Ollama request models error: {} {}", xresponse::status_text(body.status), body.text));
  auto parsed = xjson::from_str<ollama::ListLocalModelsResponse>(body.text);
  if (parsed.is_error()) co_return std::move(parsed).error().with_context("Ollama request models error");
  co_return ollama::ollama_models_from_local_models(std::move(parsed).value().models);
}

}  // namespace

// Must name the same kinds as the fetching cases in request_models.
bool are_models_updatable(const Provider& provider) {
  switch (provider.kind()) {
    case ProviderKind::OpenRouter:
    case ProviderKind::LMStudio:
    case ProviderKind::Ollama: return true;
    default: return false;
  }
}

std::string ollama_normalized_base(std::string_view api_url) {
  std::string base(api_url);
  auto scheme = base.find("://");
  std::size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
  // A "?" or "#" also prevents the addition, because a slash at the end would then land in the
  // query or fragment.
  if (base.find_first_of("/?#", authority) == std::string::npos) base += '/';
  return base;
}

std::string join_url_path(std::string_view base, std::string_view path) {
  std::string out(base);
  while (!out.empty() && out.back() == '/') out.pop_back();
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // Both sides have lost their slashes at the joint by now, so this is the only one there: "a//"
  // and "/b" give "a/b". An empty path leaves the base with one slash at its end.
  out += '/';
  out += path;
  return out;
}

scheduler::Task<xstd::Result<std::vector<ModelEntry>>> request_models(Provider provider) {
  switch (provider.kind()) {
    case ProviderKind::OpenRouter: co_return co_await request_open_router(std::move(provider));
    case ProviderKind::LMStudio: co_return co_await request_lm_studio(std::move(provider));
    case ProviderKind::Ollama: co_return co_await request_ollama(std::move(provider));
    // A kind without a listing request succeeds with the entries it already holds, so callers need
    // not ask are_models_updatable first.
    default: co_return provider.models();
  }
}

}  // namespace ai::provider
