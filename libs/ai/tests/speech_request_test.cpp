// The OpenAI speech request against a loopback server speaking
// /v1/audio/speech: the body byte for byte, the key only where it belongs,
// the audio handed back unread, and every refusal with its own text.

#include <gtest/gtest.h>

#include "ai/message_content.h"
#include "ai/provider/open_ai/speech_model/request.h"
#include "ai/provider/provider.h"
#include "media_test_support.h"
#include "testing/media_server.h"
#include "xlog/xlog.h"

namespace ai::provider {
namespace speech_request_test {

using namespace media_test;
using media_test::make_provider;
using open_ai::speech_model::ResponseFormat;
using open_ai::speech_model::Voice;
using testing_support::MediaServer;
using testing_support::Reply;

// Only the content type is replaced. The status and the rest of the reply stay as Reply::text
// builds them.
Reply audio_reply(std::string bytes) {
  Reply reply = Reply::text(std::move(bytes));
  reply.content_type = "audio/mpeg";
  return reply;
}

// Only the model and the input are set here, so the "alloy" and "mp3" in the posted body checked
// below do not come from this helper.
SpeechRequest speech(std::string input) {
  return { xstd::SharedString("gpt-4o-mini-tts"), xstd::SharedString(std::move(input)) };
}

// The optional keeps two cases apart: std::nullopt is no key at all, while an empty string is a
// key that happens to be empty. Leaving the argument out gives the test key.
Provider open_ai_at(const MediaServer& server, std::optional<std::string> key = std::string("test-key-123456")) {
  return make_provider<ProviderKind::OpenAI>("OpenAI", server.base_url(), real_client(), std::move(key));
}

// The whole audio body, or the error's text.
std::string speak(const Provider& provider, std::string input) {
  // A refused request comes back as text with an "error: " prefix, so a test can compare success
  // and failure with the same EXPECT_EQ.
  auto answered = run(request_speech(provider, speech(std::move(input))));
  if (!answered) return "error: " + answered.error().display();
  SpeechResponse bodies = std::move(answered).value();
  // One input must give exactly one body. Any other count is returned as text, so the failing
  // comparison shows the number instead of front() being called on an empty list.
  if (bodies.size() != 1) return "bodies: " + std::to_string(bodies.size());
  // The audio is read only here, after the request has succeeded. A failed read gives "unreadable"
  // without the "error: " prefix, which keeps it apart from a refused request.
  auto read = run(bodies.front().read_to_string(http_client::kJsonAnswerBytes));
  return read ? *read : "unreadable";
}

TEST(SpeechWireRecord, VoicesAndFormatsInTheirOrderAndOptionalsLeftOut) {
  // The position in the list is the enumerator's numeric value: index 10 is cast to Voice and must
  // print as "verse". Adding a voice anywhere but at the end shifts the later ones and fails here.
  const char* voices[] = { "alloy", "ash", "ballad", "coral", "echo", "fable", "onyx", "nova", "sage", "shimmer", "verse" };
  for (std::size_t i = 0; i < std::size(voices); ++i)
    EXPECT_EQ(xjson::to_json(static_cast<Voice>(i)), "\"" + std::string(voices[i]) + "\"");
  const char* formats[] = { "mp3", "opus", "aac", "flac", "wav", "pcm" };
  for (std::size_t i = 0; i < std::size(formats); ++i)
    EXPECT_EQ(xjson::to_json(static_cast<ResponseFormat>(i)), "\"" + std::string(formats[i]) + "\"");

  // The initialiser follows the member order: model, input, voice, format, speed, instructions.
  // The two std::nullopt values must leave no key in the JSON, not even a null.
  open_ai::speech_model::Request body { xstd::SharedString("m"), xstd::SharedString("hi"), Voice::Verse,
                                        ResponseFormat::Pcm, std::nullopt, std::nullopt };
  EXPECT_EQ(xjson::to_json(body), R"({"model":"m","input":"hi","voice":"verse","response_format":"pcm"})");
  // 1.5 has an exact binary form, so the expected text does not depend on how a rounded decimal is
  // printed.
  body.speed = 1.5;
  body.instructions = xstd::SharedString("calm");
  EXPECT_EQ(xjson::to_json(body),
            R"({"model":"m","input":"hi","voice":"verse","response_format":"pcm","speed":1.5,"instructions":"calm"})");
}

TEST(RequestSpeech, PostsTheRecordWithTheKeyAndHandsBackTheAudioUnread) {
  MediaServer server;
  // The body is 3 + 3000 = 3003 bytes long. 0x7f is still ASCII, so the bytes are valid text and
  // can be compared as a string.
  const std::string audio = std::string("ID3") + std::string(3000, '\x7f');
  server.answer("POST", "/v1/audio/speech", audio_reply(audio));
  // The capture has to exist before the request is made, or the line logged for it would be
  // missed.
  xlog::ScopedCapture log;
  // Newlines and quotes test the JSON escaping. The Markdown heading and the image link must go
  // out as plain text, with the file neither loaded nor removed from the input.
  const std::string input = "# Title\n\nSay \"hi\" ![x](file:///a.png)";
  EXPECT_EQ(speak(open_ai_at(server), input), audio);
  auto served = server.requests_to("POST", "/v1/audio/speech");
  // ASSERT rather than EXPECT, because served[0] below would read past the end if nothing had been
  // posted.
  ASSERT_EQ(served.size(), 1u);
  // The json delimiter is needed because the text itself contains )" after a.png, which would end
  // a plain raw string. Inside it, \n is a backslash and an n, the escape as it stands in the
  // body.
  EXPECT_EQ(served[0].body,
            R"json({"model":"gpt-4o-mini-tts","input":"# Title\n\nSay \"hi\" ![x](file:///a.png)","voice":"alloy","response_format":"mp3"})json");
  EXPECT_EQ(served[0].header("Authorization"), std::optional<std::string>("Bearer test-key-123456"));
  EXPECT_EQ(served[0].header("Content-Type"), std::optional<std::string>("application/json"));
  // The log holds the debug form of the request, where unset optionals appear as None although the
  // JSON body leaves them out.
  EXPECT_TRUE(log.contains("ai::provider::open_ai::provider",
                           "request=Request { model: \"gpt-4o-mini-tts\", input: \"# Title\\n\\nSay \\\"hi\\\" "
                           "![x](file:///a.png)\", voice: Alloy, response_format: Mp3, speed: None, instructions: None }"));
  // The key goes out in the header but must appear in none of the captured messages, whichever
  // module logged them.
  for (const auto& record : log.records()) EXPECT_EQ(record.message.find("test-key-123456"), std::string::npos) << record.message;
}

TEST(RequestSpeech, AnEmptyKeyIsSentAsItIs) {
  MediaServer server;
  server.answer("POST", "/v1/audio/speech", audio_reply("mp3"));
  // std::string() fills the optional, so this is not the missing-key case: the request is sent,
  // and the header arrives as "Bearer" with nothing after it.
  EXPECT_EQ(speak(open_ai_at(server, std::string()), "x"), "mp3");
  EXPECT_EQ(server.requests_to("POST", "/v1/audio/speech").at(0).header("Authorization"),
            std::optional<std::string>("Bearer"));
}

TEST(RequestSpeech, RefusalsAndFailuresCarryTheirOwnText) {
  MediaServer server;
  // When the error body is JSON with a message, that message alone becomes the text, without the
  // 401.
  server.answer("POST", "/v1/audio/speech",
                Reply::json(R"({"error":{"message":"Incorrect API key provided: sk-bad","type":"invalid_request_error"}})", 401));
  EXPECT_EQ(speak(open_ai_at(server), "x"), "error: Incorrect API key provided: sk-bad");

  MediaServer plain;
  // This body is not JSON, so the text falls back to the status line and "overloaded" is not
  // shown.
  plain.answer("POST", "/v1/audio/speech", Reply::text("overloaded", 503));
  EXPECT_EQ(speak(open_ai_at(plain), "x"), "error: 503 Service Unavailable");

  // No answer is set up here, since neither of the next two calls may reach the network. The check
  // that requests() is empty must stay after both of them.
  MediaServer unused;
  EXPECT_EQ(speak(open_ai_at(unused, std::nullopt), "x"), "error: Provide your OpenAI API key in settings to continue");
  EXPECT_EQ(speak(make_provider<ProviderKind::Anthropic>("Anthropic", unused.base_url(), real_client()), "x"),
            "error: Anthropic does not support speech request");
  EXPECT_TRUE(unused.requests().empty());

  // The base URL cannot be parsed. Only the prefix is checked, rfind with position 0 being a
  // starts-with test, so the wording of the URL error is left open.
  const std::string broken = speak(make_provider<ProviderKind::OpenAI>("OpenAI", "not a url", real_client()), "x");
  EXPECT_EQ(broken.rfind("error: ", 0), 0u) << broken;
}

// A redirect to another host reaches it without the key.
TEST(RequestSpeech, TheKeyGoesOnlyToItsOwnHost) {
  MediaServer elsewhere;
  elsewhere.answer("POST", "/cdn/speech", audio_reply("moved audio"));
  // The last colon is the one before the port, as the first belongs to the scheme: a base URL
  // ending in ":5000" gives "5000".
  const std::string port = elsewhere.base_url().substr(elsewhere.base_url().rfind(':') + 1);
  MediaServer server;
  // A 307 keeps the method and the body, so the second server must be asked with POST, the only
  // method it answers on that path. A 303 would turn the request into a GET.
  server.answer("POST", "/v1/audio/speech", Reply::redirect("http://localhost:" + port + "/cdn/speech", 307));
  EXPECT_EQ(speak(open_ai_at(server), "x"), "moved audio");
  EXPECT_EQ(server.requests_to("POST", "/v1/audio/speech").at(0).header("Authorization"),
            std::optional<std::string>("Bearer test-key-123456"));
  auto moved = elsewhere.requests_to("POST", "/cdn/speech");
  ASSERT_EQ(moved.size(), 1u);
  // An absent header is an empty optional. Even an empty Authorization value would fail this
  // check.
  EXPECT_FALSE(moved[0].header("Authorization"));
}

}  // namespace speech_request_test
}  // namespace ai::provider
