#pragma once
// What a speech request asks of a provider, whoever the provider is: a model
// and the text to speak. The answer is the audio as bodies to stream.
//
//   SpeechRequest request { "gpt-4o-mini-tts", "Hello there" };
//   auto bodies = CO_TRY(co_await request_speech(provider, std::move(request)));

#include <vector>

#include "http-client/async_body.h"
#include "xstd/shared_string.h"

namespace ai::provider {

struct SpeechRequest {
  xstd::SharedString model;
  xstd::SharedString input;
};

// The audio of a speech request, one streamable body per piece, in order.
using SpeechResponse = std::vector<http_client::AsyncBody>;

}  // namespace ai::provider
