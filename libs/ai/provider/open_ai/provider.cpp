/*
 * Sends one text-to-speech request for the OpenAI provider and builds the provider's placeholder
 * entry. The speech path checks the key, fills the body, builds the POST, checks the HTTP client,
 * sends, and turns the response into a byte body. An error at one of these steps ends the
 * coroutine through CO_TRY or an early co_return, so later steps run only on success.
 */
#include "ai/provider/open_ai/provider.h"

#include <string>

#include "ai/provider/open_ai/speech_model/request.h"
#include "ai/provider/provider.h"
#include "ai/provider/xresponse/response.h"
#include "xjson/codec.h"
#include "xlog/xlog.h"

namespace ai::provider::open_ai {

namespace {
constexpr const char* kTarget = "ai::provider::open_ai::provider";
}  // namespace

ModelEntry placeholder_model() {
  LanguageModel model;
  model.id = "open-ai";
  model.name = "OpenAI Models";
  model.description = xstd::SharedString("Provide your OpenAI API key in settings to retrieve models.");
  return model;
}

// Both parameters are taken by value, so the coroutine frame holds its own copies across each
// co_await; references could dangle once the caller moves on.
scheduler::Task<xstd::Result<SpeechResponse>> request_speech(OpenAIProvider provider, SpeechRequest request) {
  // An empty key is sent as it is: only a missing one is refused here.
  if (!provider.api_key) co_return xstd::error(provide_api_key_message(provider.name.view()).into_string());
  const xstd::SharedString api_key = *provider.api_key;

  speech_model::Request body;
  body.model = std::move(request.model);
  body.input = std::move(request.input);
  body.voice = speech_model::Voice::Alloy;
  body.response_format = speech_model::ResponseFormat::Mp3;
  XLOG_DEBUG(kTarget, "request={}", xjson::to_debug(body));

  auto built = speech_model::speech_http_request(provider.api_url.view(), api_key.view(), body);
  http_client::Request http_request = CO_TRY(std::move(built));
  // Must come before the send below, which dereferences the client.
  if (!provider.http_client) co_return xstd::error("http client is not provided");
  // The client drops the key on a redirect to another host.
  auto sent = co_await provider.http_client->send(std::move(http_request));
  http_client::Response response = CO_TRY(std::move(sent));
  auto read = co_await xresponse::bytes_response(std::move(response));
  http_client::AsyncBody audio = CO_TRY(std::move(read));
  SpeechResponse bodies;
  bodies.push_back(std::move(audio));
  co_return bodies;
}

}  // namespace ai::provider::open_ai
