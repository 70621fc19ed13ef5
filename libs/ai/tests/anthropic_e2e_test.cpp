// An Anthropic reply end to end: a real HTTP server on 127.0.0.1 speaking
// the Messages API event stream, the real HTTP client, the request and the
// decoder.

#include <gtest/gtest.h>

#include "ai/provider/anthropic/language_model/messages_stream.h"
#include "default-http-client/default_http_client.h"
#include "loopback_client.h"
#include "stream_test_support.h"
#include "testing/anthropic_server.h"

namespace ai::provider::anthropic::language_model {
namespace {

using namespace std::chrono_literals;
using namespace stream_test;
using testing_support::anthropic_event;
using testing_support::AnthropicScript;
using testing_support::AnthropicServer;
using Stream = std::unique_ptr<xresponse::ProviderEventStream>;
using Items = std::vector<std::string>;

using ai::testing_loopback::make_client;

Provider provider_at(const AnthropicServer& server, std::optional<xstd::SharedString> key = xstd::SharedString("sk-ant-loopback"),
                     std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  AnthropicProvider record;
  record.id = "anthropic";
  record.name = "Anthropic";
  record.api_url = xstd::SharedString(server.base_url());
  record.api_key = std::move(key);
  record.http_client = make_client(timeout);
  return Provider::make<ProviderKind::Anthropic>(std::move(record));
}

ThreadSettings thinking_settings() {
  ThreadSettings s;
  s.model_id = "claude-opus-4-1-20250805";
  s.max_output_tokens = 4000;
  s.reasoning_effort = ReasoningEffortLevel::One;
  s.system_prompt = xstd::SharedString("Answer briefly.");
  return s;
}

const std::vector<ContextMessage> kContext = {
  ContextMessage::user(ai::Content(xstd::SharedString("What is 2+2?"))),
};

xstd::Result<Stream> start(const Provider& provider) {
  return run(request_messages_stream(provider, thinking_settings(), kContext));
}

std::string delta(int index, std::string_view delta_json) {
  return anthropic_event("content_block_delta", R"({"type":"content_block_delta","index":)" + std::to_string(index) +
                                                    R"(,"delta":)" + std::string(delta_json) + "}");
}

// A reply with a thinking block and a text block, as the provider streams it.
std::vector<std::string> thinking_reply() {
  return {
    anthropic_event("message_start",
                    R"({"type":"message_start","message":{"id":"msg_01Aq9w938a90dw8q","type":"message","role":"assistant",)"
                    R"("model":"claude-opus-4-1-20250805","content":[],"stop_reason":null,"stop_sequence":null,)"
                    R"("usage":{"input_tokens":36,"cache_creation_input_tokens":0,"cache_read_input_tokens":0,"output_tokens":4}}})"),
    anthropic_event("content_block_start",
                    R"({"type":"content_block_start","index":0,"content_block":{"type":"thinking","thinking":"","signature":""}})"),
    anthropic_event("ping", R"({"type": "ping"})"),
    delta(0, R"({"type":"thinking_delta","thinking":"The user asks for 2+2. "})"),
    delta(0, R"({"type":"thinking_delta","thinking":"That is 4."})"),
    delta(0, R"({"type":"signature_delta","signature":"EqQBCgIYAhIM1gbcDa9GJwZA2b3hGgxBdjrkzLoky3dl1pkiMOYds"})"),
    anthropic_event("content_block_stop", R"({"type":"content_block_stop","index":0})"),
    anthropic_event("content_block_start",
                    R"({"type":"content_block_start","index":1,"content_block":{"type":"text","text":""}})"),
    delta(1, R"({"type":"text_delta","text":"2 + 2 = "})"),
    anthropic_event("ping", R"({"type": "ping"})"),
    delta(1, R"({"type":"text_delta","text":"4 \u2705"})"),
    anthropic_event("content_block_stop", R"({"type":"content_block_stop","index":1})"),
    anthropic_event("message_delta",
                    R"({"type":"message_delta","delta":{"stop_reason":"end_turn","stop_sequence":null},"usage":{"output_tokens":97}})"),
    anthropic_event("message_stop", R"({"type":"message_stop"})"),
  };
}

TEST(AnthropicEndToEnd, AReplyWithThinkingAndTextStreamsIntoEvents) {
  AnthropicServer server;
  auto script = AnthropicScript::stream(thinking_reply());
  script.gap = 3ms;
  server.set_script(script);

  auto stream = start(provider_at(server));
  ASSERT_TRUE(stream.ok()) << stream.error().display_chain();
  // The last count is the 36 input tokens of the start and the 97 output tokens.
  EXPECT_EQ(drain(*stream.value()), (Items { "#40", "T:2 + 2 = ", "T:4 \xe2\x9c\x85", "#133" }));

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/v1/messages");
  EXPECT_EQ(requests[0].header("x-api-key"), "sk-ant-loopback");
  EXPECT_EQ(requests[0].header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].header_count("Authorization"), 0u);
  EXPECT_EQ(requests[0].body,
            R"({"model":"claude-opus-4-1-20250805","messages":[{"role":"user","content":"What is 2+2?"}],)"
            R"("max_tokens":4000,"stream":true,"thinking":{"type":"enabled","budget_tokens":2000},"system":"Answer briefly."})");
}

TEST(AnthropicEndToEnd, AReplyStillArrivingPastTheClientsOverallLimitReachesItsEnd) {
  AnthropicServer server;
  auto script = AnthropicScript::stream(thinking_reply());
  script.gap = 60ms;  // 14 pieces: the reply takes over 800 ms
  server.set_script(script);
  auto stream = start(provider_at(server, xstd::SharedString("sk-ant-loopback"), 400ms));
  ASSERT_TRUE(stream.ok()) << stream.error().display_chain();
  EXPECT_EQ(drain(*stream.value()), (Items { "#40", "T:2 + 2 = ", "T:4 \xe2\x9c\x85", "#133" }));
}

TEST(AnthropicEndToEnd, AnErrorEventMidStream) {
  AnthropicServer server;
  std::vector<std::string> pieces = thinking_reply();
  pieces.resize(9);  // up to the first text delta
  pieces.push_back(anthropic_event("error", R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})"));
  server.set_script(AnthropicScript::stream(pieces));

  auto stream = start(provider_at(server));
  ASSERT_TRUE(stream.ok()) << stream.error().display_chain();
  // The consumer stops at the first error item.
  Items seen;
  while (auto item = run(stream.value()->next())) {
    seen.push_back(describe(*item));
    if (!item->ok()) break;
  }
  EXPECT_EQ(seen, (Items { "#40", "T:2 + 2 = ", "E:Overloaded" }));
  stream.value().reset();

  // Other kinds of in-band errors, each ending its reply.
  struct Case {
    std::string piece;
    std::string item;
  };
  const Case cases[] = {
    { anthropic_event("error", R"({"type":"error","error":{"type":"api_error","message":"Internal server error"},"request_id":"req_011"})"),
      "E:Internal server error" },
    { anthropic_event("error", R"({"type":"error","error":{"type":"rate_limit_error","message":"Number of request tokens has exceeded your per-minute rate limit"}})"),
      "E:Number of request tokens has exceeded your per-minute rate limit" },
    { "data: {\"error\":{\"message\":\"Upstream unavailable\"}}\n\n", "E:API error: Upstream unavailable" },
    { "data: {\"type\":\"message_paused\"}\n\n", "E:API error: Invalid response format" },
  };
  for (const Case& c : cases) {
    server.set_script(AnthropicScript::stream({ delta(0, R"({"type":"text_delta","text":"par"})"), c.piece }));
    auto again = start(provider_at(server));
    ASSERT_TRUE(again.ok()) << again.error().display_chain();
    EXPECT_EQ(drain(*again.value()), (Items { "T:par", c.item })) << c.piece;
  }
}

TEST(AnthropicEndToEnd, ABodyCutShort) {
  AnthropicServer server;
  std::vector<std::string> pieces = thinking_reply();
  pieces.resize(9);
  pieces.push_back("event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"ind");
  server.set_script(AnthropicScript::stream(pieces, /*cut=*/true));

  auto stream = start(provider_at(server));
  ASSERT_TRUE(stream.ok()) << stream.error().display_chain();
  Items items = drain(*stream.value());
  ASSERT_EQ(items.size(), 3u) << ::testing::PrintToString(items);
  EXPECT_EQ(Items(items.begin(), items.begin() + 2), (Items { "#40", "T:2 + 2 = " }));
  EXPECT_TRUE(items[2].starts_with("E:Unexpected error: ")) << items[2];
}

TEST(AnthropicEndToEnd, AFailureStatusGivesTheProvidersMessage) {
  AnthropicServer server;
  struct Case {
    int status;
    std::string body;
    std::string error;
  };
  const Case cases[] = {
    { 529, R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"},"request_id":"req_011CSHoEeqs5C35K2UUqR7Fy"})",
      "API Error: Overloaded" },
    { 401, R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})", "API Error: invalid x-api-key" },
    { 400, R"({"type":"error","error":{"type":"invalid_request_error","message":"max_tokens: 100000 > 64000, which is the maximum allowed"}})",
      "API Error: max_tokens: 100000 > 64000, which is the maximum allowed" },
    { 500, "<html>Internal error</html>", "API Error: 500 Internal Server Error" },
    { 529, "", "API Error: 529 <unknown status code>" },
  };
  for (const Case& c : cases) {
    server.set_script(AnthropicScript::failure(c.status, c.body));
    auto stream = start(provider_at(server));
    ASSERT_FALSE(stream.ok()) << c.status;
    EXPECT_EQ(stream.error().display(), c.error);
  }
}

TEST(AnthropicEndToEnd, NothingIsSentWithoutAKey) {
  AnthropicServer server;
  server.set_script(AnthropicScript::stream(thinking_reply()));
  auto stream = start(provider_at(server, std::nullopt));
  ASSERT_FALSE(stream.ok());
  EXPECT_EQ(stream.error().display(), "provide your Anthropic API key in the settings to continue");
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace ai::provider::anthropic::language_model
