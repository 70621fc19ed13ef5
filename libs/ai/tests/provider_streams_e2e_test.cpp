// Google AI and Amazon Bedrock replies streamed end to end: a real
// HTTP server on 127.0.0.1 speaks each provider's stream, the real HTTP
// client carries it, and the provider's decoder turns it into events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/provider/amazon_bedrock/language_model/xrequest.h"
#include "ai/provider/google_ai/language_model/content.h"
#include "ai/provider/google_ai/language_model/response/response_stream.h"
#include "ai/provider/google_ai/response_error.h"
#include "loopback_client.h"
#include "stream_test_support.h"
#include "testing/http_server.h"
#include "xlog/xlog.h"

namespace ai::provider {
namespace provider_streams_e2e_test {

using ai::testing_loopback::make_client;
using ai::testing_loopback::run;
using testing_support::HttpServer;
using testing_support::Reply;
using xresponse::ProviderEventStream;
using xresponse::Response;
using ::testing::StartsWith;
using namespace std::chrono_literals;

using Items = std::vector<std::string>;

// Every item up to the end of the stream, described ("T:<text>", "E:<error>").
Items drain(ProviderEventStream& stream) { return stream_test::drain(stream); }

http_client::Response post(const std::string& url, std::string body) {
  auto client = make_client();
  auto sent = run(client->post_json(url, http_client::AsyncBody(std::move(body))));
  EXPECT_TRUE(sent.ok()) << sent.error().display_chain();
  return sent.ok() ? std::move(sent).value() : http_client::Response {};
}

// ---------------------------------------------------------------------------
// Google AI

namespace google = google_ai::language_model;

std::string google_text_line(std::string_view text) {
  return fmt::format(R"(data: {{"candidates":[{{"content":{{"parts":[{{"text":"{}"}}],"role":"model"}},"index":0}}]}})", text) +
         "\r\n\r\n";
}

std::string google_request_body() {
  std::vector<google::Content> contents { google::Content { { google::TextPart { .text = "Draw a cat", .thought = {}, .thought_signature = {} } },
                                                            google::Role::User } };
  return xjson::to_json(contents);
}

std::unique_ptr<ProviderEventStream> google_stream(HttpServer& server) {
  auto response = post(server.url("/v1beta/models/gemini-2.5-flash-image:streamGenerateContent?alt=sse"),
                       google_request_body());
  EXPECT_EQ(response.status, 200);
  return google::response::google_ai_response_stream(std::move(response.body));
}

TEST(GoogleAIStream, StreamsTextImagesGroundingSafetyUsageAndFeedback) {
  std::string line = google_text_line("Hel");
  HttpServer server;
  server.route("POST", "/v1beta/models/gemini-2.5-flash-image:streamGenerateContent",
               Reply::chunks({
                   line.substr(0, 25), line.substr(25),  // one line split across network pieces
                   ": keep-alive\n\nevent: message\n",
                   google_text_line("lo"),
                   R"(data: {"candidates":[{"content":{"parts":[{"text":"Here:"},{"inlineData":{"mimeType":"image/png","data":"iVBORw0KGgo="}}],"role":"model"},)"
                   R"("safetyRatings":[{"category":"HARM_CATEGORY_HARASSMENT","probability":"NEGLIGIBLE"}]}]})" "\n\n",
                   R"(data: {"candidates":[{"content":{"parts":[{"text":"!"}],"role":"model"},"finishReason":"STOP",)"
                   R"("groundingMetadata":{"webSearchQueries":["cats"],"groundingChunks":[{"web":{"uri":"https://cats.example","title":"Cats"}}],)"
                   R"("groundingSupports":[{"segment":{"startIndex":0,"endIndex":1},"groundingChunkIndices":[0],"confidenceScores":[0.7]}]},)"
                   R"("citationMetadata":{"citationSources":[{"startIndex":0,"endIndex":1,"uri":"https://cats.example"}]}}],)"
                   R"("usageMetadata":{"promptTokenCount":4,"candidatesTokenCount":6,"totalTokenCount":10}})" "\n\n",
                   R"(data: {"promptFeedback":{"blockReason":"OTHER","safetyRatings":[]},"usageMetadata":{"totalTokenCount":-1}})" "\n\n",
               }, 10ms));
  xlog::ScopedCapture capture;
  auto stream = google_stream(server);
  std::vector<Response> events;
  for (int i = 0; i < 10; ++i) {
    auto item = run(stream->next());
    if (!item) break;
    ASSERT_TRUE(item->ok()) << item->error().display();
    events.push_back(std::move(*item).value());
  }
  // The prompt feedback with a negative count changes nothing and gives no event.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0], Response::text("Hel"));
  EXPECT_EQ(events[1], Response::text("lo"));
  ASSERT_TRUE(events[2].content);
  ASSERT_TRUE(events[2].content->parts());
  const auto& parts = *events[2].content->parts();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], ai::Part::text("Here:"));
  EXPECT_EQ(parts[1], ai::Part(ai::Base64FilePart { ai::Base64File { "iVBORw0KGgo=" } }));
  EXPECT_EQ(events[3].content, ai::Content(xstd::SharedString("!")));
  EXPECT_EQ(events[3].token_count, 10u);
  for (const Response& e : events) EXPECT_FALSE(e.provider_message_id);
  const char* target = "ai::provider::google_ai::language_model::response::response_stream";
  EXPECT_TRUE(capture.contains(target, "text=: keep-alive"));
  EXPECT_TRUE(capture.contains(target, "response=Response { candidates: Some("));

  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target, "/v1beta/models/gemini-2.5-flash-image:streamGenerateContent?alt=sse");
  EXPECT_EQ(server.requests()[0].body, R"([{"parts":[{"text":"Draw a cat"}],"role":"user"}])");
}

TEST(GoogleAIStream, AnErrorBodyInTheStreamEndsTheReplyWithItsMessage) {
  HttpServer server;
  server.route("POST", "*",
               Reply::chunks({ google_text_line("partial"),
                               R"(data: {"error":{"code":429,"message":"Resource has been exhausted","status":"RESOURCE_EXHAUSTED"}})" "\n\n",
                               google_text_line("never") }));
  auto stream = google_stream(server);
  EXPECT_EQ(drain(*stream), (Items { "T:partial", "E:API error: Resource has been exhausted", "T:never" }));
}

TEST(GoogleAIStream, ABadLineIsAnInvalidResponseFormat) {
  const char* bad_lines[] = {
      "data: [DONE]\n\n",
      "data: \n\n",
      R"(data: {"candidates":[{"content":{"parts":[{"text":"a"}]}}]})" "\n\n",
      R"(data: {"candidates":[{"content":{"parts":[{}],"role":"model"}}]})" "\n\n",
  };
  for (const char* bad : bad_lines) {
    HttpServer server;
    server.route("POST", "*", Reply::chunks({ google_text_line("ok"), bad, google_text_line("later") }));
    xlog::ScopedCapture capture;
    auto stream = google_stream(server);
    EXPECT_EQ(drain(*stream), (Items { "T:ok", "E:Unexpected error: Invalid response format", "T:later" })) << bad;
    EXPECT_TRUE(capture.contains("ai::provider::google_ai::language_model::response::response_stream",
                                 "Invalid response format, error="))
        << bad;
  }
}

TEST(GoogleAIStream, ACutBodyOrABrokenLineIsAnErrorFromTheServer) {
  {
    HttpServer server;
    server.route("POST", "*", Reply::chunks({ google_text_line("Hel"), google_text_line("lo") }, 0ms, true));
    xlog::ScopedCapture capture;
    auto stream = google_stream(server);
    EXPECT_EQ(drain(*stream), (Items { "T:Hel", "T:lo", "E:Unexpected error from server" }));
    EXPECT_TRUE(capture.contains("ai::provider::google_ai::language_model::response::response_stream", "Error from server, error="));
  }
  {
    HttpServer server;
    server.route("POST", "*", Reply::chunks({ google_text_line("a"), "data: \xff\xfe\n\n", google_text_line("b") }));
    auto stream = google_stream(server);
    EXPECT_EQ(drain(*stream), (Items { "T:a", "E:Unexpected error from server", "T:b" }));
  }
}

TEST(GoogleAIStream, AFailureStatusGivesTheErrorDetailsMessage) {
  struct Case {
    int status;
    std::string body;
    std::string expected;
  };
  const Case cases[] = {
      { 400, R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.","status":"INVALID_ARGUMENT"}})",
        "API key not valid. Please pass a valid API key." },
      { 500, "<html>oops</html>", "response error, status=500 Internal Server Error" },
      { 404, R"({"error":{"code":404}})", "response error, status=404 Not Found" },
  };
  for (const Case& c : cases) {
    HttpServer server;
    server.route("POST", "*", Reply::json(c.body, c.status));
    xlog::ScopedCapture capture;
    auto response = post(server.url("/v1beta/models/gemini-2.5-flash:streamGenerateContent?alt=sse"), "{}");
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(run(google_ai::response_error::google_error_message(std::move(response))), c.expected);
    EXPECT_TRUE(capture.contains("ai::provider::google_ai::response_error", "body=" + c.body));
  }
}

// ---------------------------------------------------------------------------
// Amazon Bedrock

namespace bedrock = amazon_bedrock::language_model;

std::string bedrock_delta(std::string_view text) {
  return fmt::format(R"(data: {{"contentBlockDelta":{{"contentBlockIndex":0,"delta":{{"text":"{}"}}}}}})", text) + "\n\n";
}

Provider bedrock_provider(const HttpServer& server, std::optional<xstd::SharedString> key = xstd::SharedString("br-key")) {
  amazon_bedrock::AmazonBedrockProvider record;
  record.id = "amazon-bedrock";
  record.name = "Amazon Bedrock";
  record.api_url = xstd::SharedString(server.url("/bedrock"));
  record.api_key = std::move(key);
  record.http_client = make_client();
  return Provider::make<ProviderKind::AmazonBedrock>(std::move(record));
}

xstd::Result<std::unique_ptr<ProviderEventStream>> start_bedrock(const HttpServer& server,
                                                                 std::optional<xstd::SharedString> key = xstd::SharedString("br-key")) {
  ThreadSettings settings;
  settings.model_id = "anthropic.claude-3-haiku-20240307-v1:0";
  settings.max_output_tokens = 1000;
  settings.temperature = 0.25;
  std::vector<ContextMessage> context { ContextMessage::user(ai::Content(xstd::SharedString("Hi"))) };
  return run(bedrock::request_bedrock_stream(bedrock_provider(server, std::move(key)), settings, context));
}

// As sent, and as the server routes it (percent-decoded).
constexpr const char* kBedrockTarget = "/bedrock/model/anthropic.claude-3-haiku-20240307-v1%3A0/converse-stream";
constexpr const char* kBedrockPath = "/bedrock/model/anthropic.claude-3-haiku-20240307-v1:0/converse-stream";

TEST(BedrockStream, StreamsTheConverseReply) {
  HttpServer server;
  std::string split = bedrock_delta("lo");
  server.route("POST", kBedrockPath,
               Reply::chunks({
                   R"(data: {"messageStart":{"role":"assistant"}})" "\n\n",
                   R"(data: {"contentBlockStart":{"contentBlockIndex":0,"start":{}}})" "\n\n",
                   bedrock_delta("Hel"), split.substr(0, 30), split.substr(30),
                   R"(data: {"contentBlockDelta":{"contentBlockIndex":0,"delta":{"reasoningContent":{"text":"hm"}}}})" "\n\n",
                   "data: [DONE]\n\n",  // skipped; the lines after it are still read
                   bedrock_delta(" there"),
                   R"(data: {"contentBlockStop":{"contentBlockIndex":0}})" "\n\n",
                   R"(data: {"messageStop":{"stopReason":"end_turn"}})" "\n\n",
                   R"(data: {"metadata":{"usage":{"inputTokens":8,"outputTokens":3,"totalTokens":11},"metrics":{"latencyMs":120}}})" "\n\n",
               }, 5ms));
  auto started = start_bedrock(server);
  ASSERT_TRUE(started.ok()) << started.error().display_chain();
  EXPECT_EQ(drain(**started), (Items { "T:Hel", "T:lo", "T: there" }));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.target, kBedrockTarget);
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.header("Accept"), "application/json");
  EXPECT_EQ(request.header("Authorization"), "Bearer br-key");
  EXPECT_EQ(request.body,
            R"({"modelId":"anthropic.claude-3-haiku-20240307-v1:0","messages":[{"role":"user","content":[{"text":"Hi"}]}],)"
            R"("inferenceConfig":{"maxTokens":1000,"temperature":0.25}})");
}

TEST(BedrockStream, ErrorsInTheStream) {
  struct Case {
    std::string line;
    std::string expected;
  };
  const Case cases[] = {
      { R"(data: {"throttlingException":{}})" "\n\n", "Bedrock throttling: Request throttled" },
      { R"(data: {"modelStreamErrorException":{"message":"Model stream broke"}})" "\n\n", "Bedrock model stream error: Model stream broke" },
      { R"(data: {"error":{"message":"Too many tokens","type":"validation"}})" "\n\n", "API error: Too many tokens" },
      { R"(data: {"messageStop":{"stopReason":"model_context_window_exceeded"}})" "\n\n", "API error: Invalid response format" },
      { "data: not json\n\n", "API error: Invalid response format" },
  };
  for (const Case& c : cases) {
    HttpServer server;
    server.route("POST", kBedrockPath, Reply::chunks({ bedrock_delta("a"), c.line, bedrock_delta("b") }));
    xlog::ScopedCapture capture;
    auto started = start_bedrock(server);
    ASSERT_TRUE(started.ok()) << started.error().display_chain();
    EXPECT_EQ(drain(**started), (Items { "T:a", "E:" + c.expected, "T:b" })) << c.line;
  }
}

TEST(BedrockStream, ACutBodyEndsTheReplyWithTheCause) {
  HttpServer server;
  server.route("POST", kBedrockPath, Reply::chunks({ bedrock_delta("Hel"), bedrock_delta("lo") }, 0ms, true));
  auto started = start_bedrock(server);
  ASSERT_TRUE(started.ok()) << started.error().display_chain();
  Items items = drain(**started);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], "T:Hel");
  EXPECT_EQ(items[1], "T:lo");
  EXPECT_THAT(items[2], StartsWith("E:Unexpected error: "));
  EXPECT_FALSE(run((*started)->next()));
}

TEST(BedrockStream, AFailureStatusOrAMissingKeyNeverStartsAStream) {
  {
    HttpServer server;
    server.route("POST", kBedrockPath, Reply::json(R"({"message":"ignored","error":{"message":"The security token is invalid"}})", 403));
    auto started = start_bedrock(server);
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().display(), "API Error: The security token is invalid");

    auto without_key = start_bedrock(server, std::nullopt);
    ASSERT_FALSE(without_key.ok());
    EXPECT_EQ(without_key.error().display(), "provide your Amazon Bedrock API key in the settings to continue");
    EXPECT_EQ(server.request_count(), 1u);

    ollama::OllamaProvider other;
    other.id = "ollama";
    other.name = "Ollama";
    other.api_url = xstd::SharedString(server.url("/bedrock"));
    other.http_client = make_client();
    auto wrong = run(bedrock::request_bedrock_stream(Provider::make<ProviderKind::Ollama>(std::move(other)), {}, {}));
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().display(), "Ollama does not support stream language request");
    EXPECT_EQ(server.request_count(), 1u);
  }
  {
    HttpServer server;
    server.route("POST", kBedrockPath, Reply::text("<html>Service Unavailable</html>", 503));
    auto started = start_bedrock(server);
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().display(), "API Error: 503 Service Unavailable");
  }
}

}  // namespace provider_streams_e2e_test
}  // namespace ai::provider
