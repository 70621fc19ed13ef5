/*
 * Runs a streamed chat completion for the six providers that share this protocol.
 * request_chat_completions_stream builds the HTTP request through chat_completions_request, sends
 * it, and either turns a failure status into an error or hands the response body to the decoder
 * chosen for the provider. What differs between providers sits in switches on ProviderKind: path,
 * key check, body, error form and decoder. A new provider therefore has to be added to several of
 * them, starting with speaks_chat_completions.
 */
#include "ai/provider/chat_completions_stream.h"

#include "ai/provider/deep_seek/models.h"
#include "ai/provider/open_ai/language_model/chat_completions_api/response/response_stream.h"
#include "ai/provider/open_ai/language_model/chat_completions_api/response/response_string_error.h"
#include "ai/provider/open_ai/language_model/chat_completions_api/xrequest.h"
#include "ai/provider/open_ai/models.h"
#include "ai/provider/open_router/language_model/response/response_stream.h"
#include "ai/provider/open_router/language_model/xrequest.h"
#include "ai/provider/vercel/language_model/request.h"
#include "ai/provider/vercel/models.h"
#include "ai/provider/x_ai/models.h"
#include "ai/provider/xresponse/response_error.h"
#include "ai/provider/xresponse/reply_request.h"
#include "xjson/codec.h"
#include "xlog/xlog.h"

namespace ai::provider {

namespace {

namespace cc = open_ai::language_model::chat_completions_api;
namespace ccr = cc::response;

// The Vercel branch of body_of reports this for an unknown model id; the other catalogue lookups
// use the text in catalogue_model.
constexpr const char* kNoMatchingVariant = "Matching variant not found";
constexpr const char* kValidRequest = "api request should be valid";

const char* path_of(ProviderKind kind) {
  // The path is appended to the provider's API URL as it stands, so that URL must not end in a
  // slash or already contain the path.
  return kind == ProviderKind::OpenRouter ? "/api/v1/chat/completions" : "/v1/chat/completions";
}

// Where the provider's request and status lines go.
const char* provider_target(ProviderKind kind) {
  switch (kind) {
    case ProviderKind::XAI: return "ai::provider::x_ai::provider";
    case ProviderKind::DeepSeek: return "ai::provider::deep_seek::provider";
    case ProviderKind::LMStudio: return "ai::provider::lm_studio::provider";
    case ProviderKind::GithubCopilot: return "ai::provider::github_copilot::provider";
    case ProviderKind::Vercel: return "ai::provider::vercel::provider";
    case ProviderKind::OpenRouter: return "ai::provider::open_router::provider";
    default: return "ai::provider::provider";
  }
}

// xAI, DeepSeek and Vercel look at the key before anything else; GitHub
// Copilot and OpenRouter once the request record is built, so that a bad
// model id is what a user sees first.
bool checks_key_first(ProviderKind kind) {
  return kind == ProviderKind::XAI || kind == ProviderKind::DeepSeek || kind == ProviderKind::Vercel;
}

// The key as stored, or the provider's own missing-key text; LM Studio sends none.
xstd::Result<std::optional<xstd::SharedString>> key_of(const Provider& provider) {
  // Turns an absent key into an error with the given text; a present key is passed on unchanged.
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
    // Success with no key, which is not an error: chat_completions_request then leaves out the
    // Authorization header.
    default: return std::optional<xstd::SharedString>();
  }
}

// The catalogue model of an id: its id written, its entry name shown.
template <class E>
xstd::Result<cc::ChatModel> catalogue_model(xstd::Result<E> parsed) {
  // The parser's own error is replaced by this fixed text, so the caller does not learn which id
  // failed.
  if (!parsed) return xstd::error("model id should be valid").with_context(kValidRequest);
  return cc::ChatModel(xstd::SharedString::from_static(catalog_id(parsed.value())),
                       catalog_variant_name(parsed.value()));
}

// The body text, with each provider's request lines logged at debug level.
xstd::Result<std::string> body_of(const Provider& provider, const ThreadSettings& settings,
                                  std::span<const ContextMessage> context, const std::string& url) {
  // The cases differ in what they log and when they check the key, and that order decides which
  // error and which log lines a user gets. Keep it when editing a case.
  const char* target = provider_target(provider.kind());
  switch (provider.kind()) {
    case ProviderKind::XAI: {
      // An unknown model id returns from here through TRY, before any request line is logged.
      cc::GenericRequest request = cc::generic_request(TRY(catalogue_model(x_ai::x_ai_model_from_str(settings.model_id))),
                                                       settings, context);
      std::string body = cc::to_json_body(request);
      XLOG_DEBUG(target, "request={}", body);
      return body;
    }
    case ProviderKind::DeepSeek: {
      cc::GenericRequest request = cc::generic_request(
          TRY(catalogue_model(deep_seek::deep_seek_model_from_str(settings.model_id))), settings, context);
      XLOG_DEBUG(target, "request={}", xjson::to_debug_whole(request));
      // The only use of url in this function, and the reason the caller builds it before the body.
      XLOG_DEBUG(target, "api_url={}", url);
      return cc::to_json_body(request);
    }
    case ProviderKind::GithubCopilot: {
      cc::GenericRequest request = cc::generic_request(
          TRY(catalogue_model(open_ai::open_ai_model_from_str(settings.model_id))), settings, context);
      XLOG_DEBUG(target, "request={}", xjson::to_debug_whole(request));
      // Only the check matters, so the key itself is dropped. It comes after the model lookup and
      // the debug line, so with both a bad model id and no key the model error is returned.
      TRY(key_of(provider));
      std::string body = cc::to_json_body(request);
      XLOG_DEBUG("ai::provider::open_ai::language_model::chat_completions_api::xrequest", "request={}", body);
      return body;
    }
    case ProviderKind::LMStudio: {
      // The id is passed on as typed with no catalogue lookup, so any model name reaches the
      // server.
      cc::GenericRequest request = cc::generic_request(cc::ChatModel(settings.model_id), settings, context);
      XLOG_DEBUG(target, "request={}", xjson::to_debug_whole(request));
      std::string body = cc::to_json_body(request);
      XLOG_DEBUG(target, "request={}", body);
      return body;
    }
    case ProviderKind::Vercel: {
      auto model = vercel::vercel_model_from_str(settings.model_id);
      if (!model) return xstd::error(kNoMatchingVariant).with_context(kValidRequest);
      vercel::language_model::Request request;
      // The name sent to the API comes from its own lookup and not from catalog_id, so the two may
      // differ.
      request.model = xstd::SharedString::from_static(vercel::vercel_model_api_name(model.value()));
      request.messages = cc::chat_messages(context, settings.system_prompt);
      request.stream = true;
      request.max_completion_tokens = output_token_limit_of(settings);
      request.temperature = cc::temperature_of(settings);
      request.presence_penalty = cc::penalty_of(settings.presence_penalty);
      request.frequency_penalty = cc::penalty_of(settings.frequency_penalty);
      request.top_p = settings.top_p;
      std::string body = vercel::language_model::to_json_body(request);
      XLOG_DEBUG(target, "request={}", body);
      return body;
    }
    case ProviderKind::OpenRouter: {
      open_router::Request request = open_router::language_model::open_router_request(settings, context);
      XLOG_DEBUG(target, "request={}", xjson::to_debug_whole(request));
      // As for GitHub Copilot, a missing key stops the work after the request record is logged but
      // before the JSON body is built.
      TRY(key_of(provider));
      std::string body = open_router::to_json_body(request);
      XLOG_DEBUG(open_router::language_model::kRequestTarget, "request_body={}", body);
      return body;
    }
    default: break;
  }
  // chat_completions_request turns unsupported kinds away first with the same text, so this is
  // reached only if a kind is added to speaks_chat_completions but not to the switch above.
  return xstd::error(provider.name().into_string() + " does not support stream language request");
}

// The status line is logged for the providers whose road has one.
bool logs_status(ProviderKind kind) {
  return kind == ProviderKind::OpenRouter || kind == ProviderKind::GithubCopilot || kind == ProviderKind::DeepSeek;
}

// The failure text of a status outside 200..299: xAI, DeepSeek and LM Studio
// answer {"error": text}, the others {"error": {"message": text}}.
scheduler::Task<xstd::SharedString> error_message_of(ProviderKind kind, http_client::Response response) {
  // The response is taken by value and moved into the reader, because it must stay alive while the
  // coroutine waits for the rest of the body.
  switch (kind) {
    case ProviderKind::XAI:
    case ProviderKind::DeepSeek:
    case ProviderKind::LMStudio: {
      auto error = co_await xresponse::response_error_from_http_response<ccr::ResponseStringError>(std::move(response));
      co_return error.message();
    }
    default: {
      auto error = co_await xresponse::response_error_from_http_response<xresponse::ResponseError>(std::move(response));
      co_return error.message();
    }
  }
}

}  // namespace

// The gate for this whole path. A kind listed here also needs a case in body_of, and one in key_of
// if it requires a key.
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
  // For these kinds a missing key wins over a bad model id, as body_of has not run yet. The value
  // is dropped here and fetched again below.
  if (checks_key_first(provider.kind())) TRY(key_of(provider));
  std::string url = provider.api_url().into_string() + path_of(provider.kind());
  std::string body = TRY(body_of(provider, settings, context, url));
  // By now a provider that needs a key has passed its check, so this mainly fetches the value; for
  // LM Studio it is empty.
  std::optional<xstd::SharedString> key = TRY(key_of(provider));
  http_client::RequestBuilder builder;
  builder.method("POST").uri(std::move(url)).header("Content-Type", "application/json");
  if (key) builder.header("Authorization", http_client::HeaderValue::bearer(key->view()));
  return builder.body(http_client::AsyncBody(std::move(body)));
}

std::unique_ptr<xresponse::ProviderEventStream> chat_completions_decoder(ProviderKind kind, http_client::AsyncBody body) {
  using cc::response::ErrorBodyForm;
  // Picks the parser for the stream of a successful response; ErrorBodyForm tells it how an error
  // body is shaped. Unlike chat_completions_request, this does not reject unsupported kinds: they
  // fall into the default with the Object form.
  switch (kind) {
    case ProviderKind::OpenRouter: return open_router::language_model::response::open_router_response_stream(std::move(body));
    case ProviderKind::DeepSeek:
    case ProviderKind::LMStudio: return cc::response::chat_completions_response_stream(std::move(body), ErrorBodyForm::String);
    default: return cc::response::chat_completions_response_stream(std::move(body), ErrorBodyForm::Object);
  }
}

// The arguments are taken by value so that they live in the coroutine frame; provider is still
// read after the waits, when a caller's reference could be gone.
scheduler::Task<xstd::Result<std::unique_ptr<xresponse::ProviderEventStream>>> request_chat_completions_stream(
    Provider provider, ThreadSettings settings, std::vector<ContextMessage> context) {
  auto request = chat_completions_request(provider, settings, context);
  // A missing key, unknown model or unsupported provider ends here, before anything is sent.
  http_client::Request built = CO_TRY(std::move(request));
  auto sent = co_await xresponse::send_reply_request(provider.http_client(), std::move(built));
  http_client::Response response = CO_TRY(std::move(sent));
  // Logged before the status is checked, so failed replies leave a line too.
  if (logs_status(provider.kind())) XLOG_DEBUG(provider_target(provider.kind()), "http_response.status={}", response.status);
  if (!response.is_success()) {
    // The response is moved away here, so this branch has to return and must not read it again.
    xstd::SharedString message = co_await error_message_of(provider.kind(), std::move(response));
    co_return xstd::error("API error: " + message.into_string());
  }
  // Only the body is handed over, still to be read: the decoder takes ownership of it, and errors
  // that arrive inside the stream are left to the decoder.
  co_return chat_completions_decoder(provider.kind(), std::move(response.body));
}

}  // namespace ai::provider
