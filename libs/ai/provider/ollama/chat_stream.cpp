#include "ai/provider/ollama/chat_stream.h"

#include <utility>

#include "ai/provider/ollama/chat_request.h"
#include "ai/provider/ollama/chat_response_stream.h"
#include "ai/provider/request_models.h"
#include "ai/provider/xresponse/reply_request.h"

namespace ai::provider::ollama {

namespace {

// The whole body of a failed answer (within the bound of a JSON answer), or
// the text of the read failure.
scheduler::Task<std::string> failure_text(http_client::Response& response) {
  auto read = co_await response.read_to_string(http_client::kJsonAnswerBytes);
  if (!read) co_return read.error().display_chain();
  co_return std::move(read).value();
}

}  // namespace

std::string chat_url(std::string_view server_url) { return join_url_path(server_url, "api/chat"); }

xstd::Result<http_client::Request> chat_http_request(const Provider& provider, const ThreadSettings& settings,
                                                     std::span<const ContextMessage> context) {
  if (provider.kind() != ProviderKind::Ollama)
    return xstd::error(provider.name().into_string() + " does not support stream language request");
  ChatRequest request = chat_request(settings, context);
  // NOTE: an address the HTTP layer refuses never reaches the server: the
  // same fixed text as a refused connection.
  auto built = http_client::RequestBuilder()
                   .method("POST")
                   .uri(chat_url(provider.api_url().view()))
                   .header("Content-Type", "application/json")
                   .body(http_client::AsyncBody(to_json_body(request)));
  if (!built) return xstd::error(std::string(kTransportError));
  return built;
}

scheduler::Task<xstd::Result<std::unique_ptr<xresponse::ProviderEventStream>>> request_chat_stream(
    Provider provider, ThreadSettings settings, std::vector<ContextMessage> context) {
  auto request = chat_http_request(provider, settings, context);
  http_client::Request built = CO_TRY(std::move(request));
  auto sent = co_await xresponse::send_reply_request(provider.http_client(), std::move(built));
  if (!sent) co_return xstd::error(std::string(kTransportError));
  http_client::Response response = std::move(sent).value();
  if (!response.is_success()) {
    std::string text = co_await failure_text(response);
    co_return xstd::error(std::move(text));
  }
  co_return ollama_response_stream(std::move(response.body));
}

}  // namespace ai::provider::ollama
