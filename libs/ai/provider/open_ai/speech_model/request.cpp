/*
 * Maps the speech request and its two enums to JSON and wraps the result in an authorised POST.
 * The enum tables supply the words for voice and format, and the record's field list sets the
 * member order that speech_http_request serialises.
 */
#include "ai/provider/open_ai/speech_model/request.h"

#include <string>

#include "ai/provider/xmedia.h"
#include "xjson/record.h"

namespace ai::provider::open_ai::speech_model {

// A voice added to the enum needs its row here too, or it has no wire word.
XJSON_ENUM(Voice, { "alloy", "Alloy" }, { "ash", "Ash" }, { "ballad", "Ballad" }, { "coral", "Coral" },
           { "echo", "Echo" }, { "fable", "Fable" }, { "onyx", "Onyx" }, { "nova", "Nova" }, { "sage", "Sage" },
           { "shimmer", "Shimmer" }, { "verse", "Verse" })

XJSON_ENUM(ResponseFormat, { "mp3", "Mp3" }, { "opus", "Opus" }, { "aac", "Aac" }, { "flac", "Flac" },
           { "wav", "Wav" }, { "pcm", "Pcm" })

XJSON_RECORD(Request, "Request", XJSON_FIELD(model), XJSON_FIELD(input), XJSON_FIELD(voice),
             XJSON_FIELD(response_format), XJSON_FIELD(speed).skip_if_none(),
             XJSON_FIELD(instructions).skip_if_none())

xstd::Result<http_client::Request> speech_http_request(std::string_view base, std::string_view api_key,
                                                       const Request& body) {
  // The path is appended to the base unchanged, so the base must not end in a slash: "host/" would
  // give "host//v1/audio/speech".
  return http_client::RequestBuilder()
      .method("POST")
      .uri(std::string(base) + "/v1/audio/speech")
      .header("Content-Type", "application/json")
      .header("Authorization", http_client::HeaderValue::bearer(api_key))
      .body(http_client::AsyncBody(xjson::to_json(body)));
}

}  // namespace ai::provider::open_ai::speech_model
