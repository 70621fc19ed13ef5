/*
 * Hands a finished LanguageModelRequest to the request function that fits the provider and returns
 * its event stream. The request is first split into settings and message list, then the provider's
 * kind picks one call, which takes over provider, settings and messages. Kinds without a streaming
 * call leave the switch for the error at the end. The web search flag is passed on only to the
 * OpenAI and Google AI calls.
 */
#include "app/xhelper/xai/language_model/request_stream_task.h"

#include <string>

#include "ai/provider/amazon_bedrock/language_model/xrequest.h"
#include "ai/provider/anthropic/language_model/messages_stream.h"
#include "ai/provider/chat_completions_stream.h"
#include "ai/provider/google_ai/language_model/generate_content_stream.h"
#include "ai/provider/hugging_face/language_model/responses_stream.h"
#include "ai/provider/ollama/chat_stream.h"
#include "ai/provider/open_ai/language_model/responses_stream.h"

namespace quorvel_ai_chat::app::xhelper::xai::language_model {

using ai::provider::ProviderKind;

scheduler::Task<StreamResult> request_stream_task(LanguageModelRequest request, ai::provider::Provider provider) {
  ai::provider::ThreadSettings settings = thread_settings_of(request);
  // Only the message list is moved away, so request.is_web_search_enabled can still be read in the
  // branches below.
  std::vector<ai::provider::ContextMessage> context = std::move(request.messages);
  switch (provider.kind()) {
    case ProviderKind::OpenAI: {
      ai::provider::open_ai::language_model::responses_api::ResponsesOptions options;
      options.web_search = request.is_web_search_enabled;
      co_return co_await ai::provider::open_ai::language_model::request_responses_stream(
          std::move(provider), std::move(settings), std::move(context), std::move(options));
    }
    case ProviderKind::HuggingFace:
      co_return co_await ai::provider::hugging_face::language_model::request_responses_stream(
          std::move(provider), std::move(settings), std::move(context));
    // These six kinds share one call, so a change made to it touches them all.
    case ProviderKind::OpenRouter:
    case ProviderKind::XAI:
    case ProviderKind::LMStudio:
    case ProviderKind::Vercel:
    case ProviderKind::GithubCopilot:
    case ProviderKind::DeepSeek:
      co_return co_await ai::provider::request_chat_completions_stream(std::move(provider), std::move(settings),
                                                                        std::move(context));
    case ProviderKind::Anthropic:
      co_return co_await ai::provider::anthropic::language_model::request_messages_stream(
          std::move(provider), std::move(settings), std::move(context));
    case ProviderKind::AmazonBedrock:
      co_return co_await ai::provider::amazon_bedrock::language_model::request_bedrock_stream(
          std::move(provider), std::move(settings), std::move(context));
    case ProviderKind::GoogleAI:
      co_return co_await ai::provider::google_ai::language_model::request_generate_content_stream(
          std::move(provider), std::move(settings), std::move(context), request.is_web_search_enabled);
    case ProviderKind::Ollama:
      co_return co_await ai::provider::ollama::request_chat_stream(std::move(provider), std::move(settings), std::move(context));
    // Listed by name rather than under a default, which lets the compiler warn when a new
    // ProviderKind has no case.
    case ProviderKind::Stability:
    case ProviderKind::KlingAI:
    case ProviderKind::Replicate: break;
  }
  // No branch has moved provider on this path, so its name can still be read.
  co_return xstd::error(std::string(provider.name().view()) + " does not support stream language request");
}

}  // namespace quorvel_ai_chat::app::xhelper::xai::language_model
