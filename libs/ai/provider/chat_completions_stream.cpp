#include "ai/provider/chat_completions_stream.h"

#include "ai/provider/deep_seek/models.h"
#include "ai/provider/open_ai/language_model/chat_completions_api/response/response_stream.h"
#include "ai/provider/open_ai/language_model/chat_completions_api/xrequest.h"
#include "ai/provider/open_ai/models.h"
#include "ai/provider/open_router/language_model/response/response_stream.h"
#include "ai/provider/open_router/language_model/xrequest.h"
#include "ai/provider/vercel/language_model/request.h"
#include "ai/provider/vercel/models.h"
#include "ai/provider/x_ai/models.h"
#include "ai/provider/xresponse/response_error.h"
#include "http-client/silence_limit.h"
#include "xjson/codec.h"
#include "xlog/xlog.h"

namespace ai::provider {

namespace {

namespace cc = open_ai::language_model::chat_completions_api;

constexpr const char* kNoMatchingVariant = "Matching variant not found";

struct Route {
  const char* path;
  const char* log_target;
};

Route route_of(ProviderKind kind) {
  switch (kind) {
    case ProviderKind::XAI: return { "/v1/chat/completions", "ai::provider::x_ai::language_model::xrequest" };
    case ProviderKind::DeepSeek: return { "/v1/chat/completions", "ai::provider::deep_seek::language_model::xrequest" };
    case ProviderKind::LMStudio: return { "/v1/chat/completions", "ai::provider::lm_studio::language_model::xrequest" };
    case ProviderKind::GithubCopilot:
      return { "/v1/chat/completions", "ai::provider::github_copilot::language_model::xrequest" };
    case ProviderKind::Vercel: return { "/v1/chat/completions", "ai::provider::vercel::language_model::xrequest" };
    case ProviderKind::OpenRouter: return { "/api/v1/chat/completions", open_router::language_model::kRequestTarget };
    default: return { "", "" };
  }
}

// The key as stored, or the provider's own missing-key text.
xstd::Result<std::optional<xstd::SharedString>> key_of(const Provider& provider) {
  auto missing = [&](std::string text) -> xstd::Result<std::optional<xstd::SharedString>> {
    if (!provider.api_key()) return xstd::error(std::move(text));
    return provider.api_key();
  };
  switch (provider.kind()) {
    case ProviderKind::XAI: return missing("provide your xAI API key in the settings to continue");
    case ProviderKind::DeepSeek: return missing("provide your DeepSeek API key in the settings to continue");
    case ProviderKind::Vercel: return missing("provide your Vercel API key in the settings to continue");
    case ProviderKind::OpenRouter: return missing("provide your Open Router API key in the settings to continue");
    case ProviderKind::GithubCopilot: return missing(provide_api_key_message(provider.name().view()).into_string());
    default: return std::optional<xstd::SharedString>();
  }
}

template <class R>
xstd::Result<xstd::SharedString> catalogue_id(R parsed, std::string_view (*id_of)(typename R::value_type)) {
  if (!parsed) return xstd::error(kNoMatchingVariant).with_context("model id should be valid");
  return xstd::SharedString::from_static(id_of(parsed.value()));
}

// The body text, with the request record logged at debug level.
xstd::Result<std::string> body_of(const Provider& provider, const ThreadSettings& settings,
                                  std::span<const ContextMessage> context, const char* log_target) {
  auto generic = [&](xstd::SharedString model) {
    cc::GenericRequest request = cc::generic_request(std::move(model), settings, context);
    XLOG_DEBUG(log_target, "request={}", xjson::to_debug(request));
    return cc::to_json_body(request);
  };
  switch (provider.kind()) {
    case ProviderKind::XAI:
      return generic(TRY(catalogue_id(x_ai::x_ai_model_from_str(settings.model_id), x_ai::x_ai_model_id)));
    case ProviderKind::DeepSeek:
      return generic(TRY(catalogue_id(deep_seek::deep_seek_model_from_str(settings.model_id), deep_seek::deep_seek_model_id)));
    case ProviderKind::GithubCopilot:
      return generic(TRY(catalogue_id(open_ai::open_ai_model_from_str(settings.model_id), open_ai::open_ai_model_id)));
    case ProviderKind::LMStudio: return generic(settings.model_id);
    case ProviderKind::Vercel: {
      auto model = vercel::vercel_model_from_str(settings.model_id);
      if (!model) return xstd::error(kNoMatchingVariant).with_context("api request should be valid");
      vercel::language_model::Request request;
      request.model = xstd::SharedString::from_static(vercel::vercel_model_api_name(model.value()));
      request.messages = cc::chat_messages(context, std::nullopt);
      request.stream = true;
      request.max_completion_tokens = cc::max_completion_tokens_of(settings);
      request.temperature = cc::temperature_of(settings);
      request.presence_penalty = cc::penalty_of(settings.presence_penalty);
      request.frequency_penalty = cc::penalty_of(settings.frequency_penalty);
      request.top_p = settings.top_p;
      XLOG_DEBUG(log_target, "request={}", xjson::to_debug(request));
      return vercel::language_model::to_json_body(request);
    }
    case ProviderKind::OpenRouter: {
      open_router::Request request = open_router::language_model::open_router_request(settings, context);
      XLOG_DEBUG(log_target, "request={}", xjson::to_debug(request));
      std::string body = open_router::to_json_body(request);
      XLOG_DEBUG(log_target, "request_body={}", body);
      return body;
    }
    default: break;
  }
  return xstd::error(provider.name().into_string() + " does not support stream language request");
}

}  // namespace

bool speaks_chat_completions(ProviderKind kind) {
  switch (kind) {
    case ProviderKind::XAI:
    case ProviderKind::DeepSeek:
    case ProviderKind::LMStudio:
    case ProviderKind::GithubCopilot:
    case ProviderKind::Vercel:
    case ProviderKind::OpenRouter: return true;
    default: return false;
  }
}

xstd::Result<http_client::Request> chat_completions_request(const Provider& provider, const ThreadSettings& settings,
                                                            std::span<const ContextMessage> context) {
  if (!speaks_chat_completions(provider.kind()))
    return xstd::error(provider.name().into_string() + " does not support stream language request");
  const Route route = route_of(provider.kind());
  std::optional<xstd::SharedString> key = TRY(key_of(provider));
  std::string body = TRY(body_of(provider, settings, context, route.log_target));
  http_client::RequestBuilder builder;
  builder.method("POST").uri(provider.api_url().into_string() + route.path).header("Content-Type", "application/json");
  if (key) builder.header("Authorization", http_client::HeaderValue("Bearer " + key->into_string(), true));
  return builder.body(http_client::AsyncBody(std::move(body)));
}

std::unique_ptr<xresponse::ProviderEventStream> chat_completions_decoder(ProviderKind kind, http_client::AsyncBody body) {
  using cc::response::ErrorBodyForm;
  switch (kind) {
    case ProviderKind::OpenRouter: return open_router::language_model::response::open_router_response_stream(std::move(body));
    case ProviderKind::DeepSeek:
    case ProviderKind::LMStudio: return cc::response::chat_completions_response_stream(std::move(body), ErrorBodyForm::String);
    default: return cc::response::chat_completions_response_stream(std::move(body), ErrorBodyForm::Object);
  }
}

scheduler::Task<xstd::Result<std::unique_ptr<xresponse::ProviderEventStream>>> request_chat_completions_stream(
    Provider provider, ThreadSettings settings, std::vector<ContextMessage> context) {
  auto request = chat_completions_request(provider, settings, context);
  http_client::Request built = CO_TRY(std::move(request));
  const std::shared_ptr<http_client::HttpClient> client = provider.http_client();
  if (!client) co_return xstd::error("http client is not provided");
  built.extensions.insert(http_client::SilenceLimit {});
  auto sent = co_await client->send(std::move(built));
  http_client::Response response = CO_TRY(std::move(sent));
  if (!response.is_success()) {
    xresponse::ResponseError error = co_await xresponse::response_error_from_http_response(std::move(response));
    co_return xstd::error("API error: " + error.message().into_string());
  }
  co_return chat_completions_decoder(provider.kind(), std::move(response.body));
}

}  // namespace ai::provider
