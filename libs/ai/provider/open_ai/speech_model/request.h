#pragma once
// The OpenAI speech API request: the body record with its voices and audio
// formats, and the POST to <base>/v1/audio/speech.
//
//   Request body { .model = "gpt-4o-mini-tts", .input = "Hello" };
//   auto request = TRY(speech_http_request(base, key, body));
//   // {"model":"gpt-4o-mini-tts","input":"Hello","voice":"alloy","response_format":"mp3"}

#include <cstdint>
#include <optional>
#include <string_view>

#include "http-client/request.h"
#include "xjson/codec.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai::provider::open_ai::speech_model {

enum class Voice : std::uint8_t { Alloy, Ash, Ballad, Coral, Echo, Fable, Onyx, Nova, Sage, Shimmer, Verse };
XJSON_DECLARE_ENUM(Voice);

enum class ResponseFormat : std::uint8_t { Mp3, Opus, Aac, Flac, Wav, Pcm };
XJSON_DECLARE_ENUM(ResponseFormat);

// Members in wire order; an absent member is left out.
struct Request {
  xstd::SharedString model;
  xstd::SharedString input;
  Voice voice { Voice::Alloy };
  ResponseFormat response_format { ResponseFormat::Mp3 };
  std::optional<double> speed;
  std::optional<xstd::SharedString> instructions;
  bool operator==(const Request&) const = default;
};
XJSON_DECLARE_RECORD(Request);

// POST <base>/v1/audio/speech with "Content-Type: application/json" then
// "Authorization"; the body is the record as compact JSON.
xstd::Result<http_client::Request> speech_http_request(std::string_view base, std::string_view api_key,
                                                       const Request& body);

}  // namespace ai::provider::open_ai::speech_model
